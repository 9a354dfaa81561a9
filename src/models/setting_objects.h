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

#define KV_SETTING_PROPERTY_change(T, name) Q_PROPERTY(T name READ name WRITE set_##name NOTIFY changed)
#define KV_SETTING_PROPERTY_keep(T, name) Q_PROPERTY(T name READ name NOTIFY changed)
#define KV_SETTING_PROPERTY_(T, name, def, shown, mode) KV_SETTING_PROPERTY_##mode(T, name)
#define KV_SETTING_GETTER_(T, name, def, shown, mode)                                                                 \
    T name() const                                                                                                     \
    {                                                                                                                  \
        return m_record.name.value_or(shown);                                                                          \
    }
#define KV_SETTING_SETTER_(T, name, def, shown, mode)                                                                 \
    KV_SETTING_IF_##mode(void set_##name(const T &value) {                                                             \
        Changes changes;                                                                                               \
        changes.name = value;                                                                                          \
        edit(changes);                                                                                                 \
    })

// The body of a record's object class, after Q_OBJECT and its QML registration.
#define KV_SETTING_OBJECT(Record, FIELDS)                                                                              \
    FIELDS(KV_SETTING_PROPERTY_)                                                                                       \
                                                                                                                       \
public:                                                                                                                \
    using Changes = Record::Changes;                                                                                   \
    using Edit = std::function<void(const Changes &)>;                                                                 \
                                                                                                                       \
    explicit Record##Object(Edit edit = {}, QObject *parent = nullptr) : QObject(parent), m_edit(std::move(edit))     \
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
    Q_SIGNAL void changed();                                                                                           \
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

class PlaySettingObject : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")
    KV_SETTING_OBJECT(PlaySetting, KV_PLAY_SETTING_FIELDS)
};

class MpvSettingObject : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")
    KV_SETTING_OBJECT(MpvSetting, KV_MPV_SETTING_FIELDS)
};

class LibrarySettingObject : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")
    KV_SETTING_OBJECT(LibrarySetting, KV_LIBRARY_SETTING_FIELDS)
};

class ServerSettingObject : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")
    KV_SETTING_OBJECT(ServerSetting, KV_SERVER_SETTING_FIELDS)
};
