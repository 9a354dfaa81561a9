/*
 * Generates QObject wrappers through which QML binds to the optional fields of a settings record.
 * Passes over the record's field table yield its properties, getters and, for change fields,
 * setters. Each setter ends in edit(), which calls the owner's function or, if that is empty,
 * passes a changed copy to setRecord. After construction only setRecord replaces m_record, and it
 * then emits changed. With an owner, getters therefore keep giving the old value until the owner
 * calls setRecord.
 */
#pragma once

// The settings records as QML reads and assigns them: one object per record, one typed
// property per field of the record's table (settings.h). A property reads the field, or
// the table's `shown` value while the record lacks it. Assigning a `change` field hands the
// one-field Changes to the object's owner, which replaces the record through copyWith and
// saves it; the new record comes back through setRecord. An object without an owner applies
// the change to its own record.
//
//   checked: controller.playSetting.enableSeekGesture
//   onToggled: controller.playSetting.enableSeekGesture = checked

#include "settings.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The set_ prefix must agree with KV_SETTING_SETTER_. All fields share one NOTIFY signal, so
// replacing volume makes bindings on playRate read again too.
#define KV_SETTING_PROPERTY_change(T, name) Q_PROPERTY(T name READ name WRITE set_##name NOTIFY changed)
// There is no WRITE because a keep field gets no setter and has no member in Changes.
#define KV_SETTING_PROPERTY_keep(T, name) Q_PROPERTY(T name READ name NOTIFY changed)
// Pastes the table's mode onto the macro name. A new mode word needs its own KV_SETTING_PROPERTY_
// and KV_SETTING_IF_ macros, or the expansion does not compile.
#define KV_SETTING_PROPERTY_(T, name, def, shown, mode) KV_SETTING_PROPERTY_##mode(T, name)
// For PlaySetting's videoFit (default 1, shown 0), a new object starts from defaults() and reads
// 1; after setRecord with a record that lacks the field it reads 0. Reading leaves the field
// empty, so the shown value is not stored by being read.
#define KV_SETTING_GETTER_(T, name, def, shown, mode)                                                                 \
    T name() const                                                                                                     \
    {                                                                                                                  \
        return m_record.name.value_or(shown);                                                                          \
    }
// Only the assigned field is filled in Changes, and applyChanges skips empty ones: setting volume
// to 0.8 leaves playRate as it was. The value always arrives in a filled optional, so a setter
// cannot empty a field again. Assigning the current value still goes through edit(), as nothing
// compares the two.
#define KV_SETTING_SETTER_(T, name, def, shown, mode)                                                                 \
    KV_SETTING_IF_##mode(void set_##name(const T &value) {                                                             \
        Changes changes;                                                                                               \
        changes.name = value;                                                                                          \
        edit(changes);                                                                                                 \
    })

// The body of a record's object class, after Q_OBJECT and its QML registration; Base is
// SettingObject or PlayerSettingObject.
#define KV_SETTING_OBJECT(Base, Record, FIELDS)                                                                        \
    FIELDS(KV_SETTING_PROPERTY_)                                                                                       \
                                                                                                                       \
public:                                                                                                                \
    using Changes = Record::Changes;                                                                                   \
    using Edit = std::function<void(const Changes &)>;                                                                 \
                                                                                                                       \
    explicit Record##Object(Edit edit = {}, QObject *parent = nullptr) : Base(parent), m_edit(std::move(edit))        \
    {                                                                                                                  \
    }                                                                                                                  \
                                                                                                                       \
    const Record &record() const                                                                                       \
    {                                                                                                                  \
        return m_record;                                                                                               \
    }                                                                                                                  \
    void setRecord(const Record &record)                                                                               \
    {                                                                                                                  \
        m_record = record;                                                                                             \
        Q_EMIT changed();                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
    FIELDS(KV_SETTING_GETTER_)                                                                                         \
    FIELDS(KV_SETTING_SETTER_)                                                                                         \
                                                                                                                       \
private:                                                                                                               \
    void edit(const Changes &changes)                                                                                  \
    {                                                                                                                  \
        if (m_edit)                                                                                                    \
            m_edit(changes);                                                                                           \
        else                                                                                                           \
            setRecord(m_record.copyWith(changes));                                                                     \
    }                                                                                                                  \
                                                                                                                       \
    Record m_record{Record::defaults()};                                                                               \
    Edit m_edit;

// The signal every record's object sends when its record was replaced.
class SettingObject : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the records' objects")

public:
    using QObject::QObject;
    // Declared in the base so that the properties of PlayerSettingObject and of the record classes
    // can all name it in NOTIFY. setRecord emits it without comparing, so an equal record notifies
    // as well.
    Q_SIGNAL void changed();
};

// clang-format off

// The `change` fields both players' tables hold, which the rows both players' settings pages
// share assign (type, name). A name or type missing from either table does not compile.
#define KV_PLAYER_SHARED_FIELDS(X)                                             \
    X(int,      videoFit)                                                      \
    X(bool,     speedChipVisible)                                              \
    X(bool,     enableJumpToNext)                                              \
    X(double,   jumpToNextThreshold)                                           \
    X(bool,     enableSkipOpening)                                             \
    X(double,   skipOpeningThreshold)                                          \
    X(bool,     enableSeekGesture)                                             \
    X(bool,     enableLongpressSpeedup)                                        \
    X(bool,     enableSeekOnDoubleTap)                                         \
    X(bool,     enableVolumeGesture)                                           \
    X(bool,     enableBrightnessGesture)

// clang-format on

#define KV_PLAYER_SHARED_PROPERTY_(T, name) KV_SETTING_PROPERTY_change(T, name)
// The signatures must match KV_SETTING_GETTER_ and KV_SETTING_SETTER_ exactly, since the generated
// functions override these without the override keyword. A getter with another return type fails
// to compile; a missing function leaves the player's class abstract.
#define KV_PLAYER_SHARED_ACCESSORS_(T, name)                                                                          \
    virtual T name() const = 0;                                                                                        \
    virtual void set_##name(const T &value) = 0;

// What the rows both players' pages share read and assign, on either player's object.
class PlayerSettingObject : public SettingObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the players' record objects")
    KV_PLAYER_SHARED_FIELDS(KV_PLAYER_SHARED_PROPERTY_)

public:
    using SettingObject::SettingObject;
    // Each player's class declares these properties again from its own table. Both declarations
    // end in the same virtual functions, so a read through this base gives the player's own shown
    // value.
    KV_PLAYER_SHARED_FIELDS(KV_PLAYER_SHARED_ACCESSORS_)
};

// Some rows read differently once their field is empty: enableSeekGesture starts as true but then
// reads false, speedChipVisible the reverse. playerbufferSize and enableHardwareAcceleration are
// keep here but change in MpvSetting, so they cannot join the shared fields: this class has no
// setters for them.
class PlaySettingObject : public PlayerSettingObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")
    KV_SETTING_OBJECT(PlayerSettingObject, PlaySetting, KV_PLAY_SETTING_FIELDS)
};

// volume and playRate are in both players' tables but not among the shared fields, so they are
// reached through the concrete object. The volume defaults differ: 50.0 here, 0.5 in PlaySetting.
class MpvSettingObject : public PlayerSettingObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")
    KV_SETTING_OBJECT(PlayerSettingObject, MpvSetting, KV_MPV_SETTING_FIELDS)
};

// Every shown value in this table equals its default, so an empty field reads the same as in a new
// object.
class LibrarySettingObject : public SettingObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")
    KV_SETTING_OBJECT(SettingObject, LibrarySetting, KV_LIBRARY_SETTING_FIELDS)
};

// iconType and showType are plain int properties whose setters take any number; iconTypeAt and
// showTypeAt give nullopt for one outside the enum.
class ServerSettingObject : public SettingObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")
    KV_SETTING_OBJECT(SettingObject, ServerSetting, KV_SERVER_SETTING_FIELDS)
};
