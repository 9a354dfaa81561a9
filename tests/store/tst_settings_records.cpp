/*
 * Checks the four settings records and the QObject wrappers that expose them as properties. Text
 * goes through deserialize() into a record of optional fields, copyWith() makes a changed copy,
 * and serialize() writes it back in a fixed key order. A wrapper holds one record: an assigned
 * property becomes a one-field change that goes to the owner's callback or, without one, into the
 * wrapper's own record. The templates at the top take their key lists from the records themselves,
 * so the wrappers are compared with the tables and not with a second list kept by hand.
 */
#include "models/setting_objects.h"

#include <QFile>
#include <memory>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>


namespace {

// Collects the JSON keys in the order in which toJson() writes them. The values do not matter
// here: a field without one would still count, since records write empty fields as null.
template<class R>
QStringList jsonKeys()
{
    QStringList keys;
    const kv::Json json = R::defaults().toJson();
    for (auto it = json.begin(); it != json.end(); ++it)
        keys << kv::toQString(it.key());
    return keys;
}

// Collects the keys that copyWith() can change. changeFields() gives a tuple of field descriptors,
// std::apply spreads it, and the comma fold appends the keys from left to right, so the tuple's
// order is kept.
template<class R>
QStringList changeKeys()
{
    QStringList keys;
    std::apply([&](const auto &...f) { ((keys << QString::fromLatin1(f.key)), ...); }, R::changeFields());
    return keys;
}

// The JSON kind a property of this type is stored as.
const char *storedKind(QMetaType type)
{
    // Int and Double both map to "number" because the JSON type name does not tell whole numbers
    // from reals.
    switch (type.id()) {
    case QMetaType::Bool:
        return "boolean";
    case QMetaType::Int:
        return "number";
    case QMetaType::Double:
        return "number";
    case QMetaType::QString:
        return "string";
    default:
        // A property type not listed above yields its Qt name, which matches no JSON kind, so
        // objectsFollowTheTables fails and shows that name until the type is added here.
        return type.name();
    }
}

// An object over a record with every field empty.
std::unique_ptr<QObject> emptyObject(const QString &record)
{
    // A new object starts with the default record, so setRecord({}) is needed to empty it;
    // otherwise the properties would show defaults and no fallback would be seen.
    if (record == u"PlaySetting") {
        auto o = std::make_unique<PlaySettingObject>();
        o->setRecord({});
        return o;
    }
    if (record == u"MpvSetting") {
        auto o = std::make_unique<MpvSettingObject>();
        o->setRecord({});
        return o;
    }
    if (record == u"LibrarySetting") {
        auto o = std::make_unique<LibrarySettingObject>();
        o->setRecord({});
        return o;
    }
    // Any other name ends up here, so the data rows must spell the three names above exactly.
    auto o = std::make_unique<ServerSettingObject>();
    o->setRecord({});
    return o;
}

} // namespace

class TestSettingsRecords : public QObject
{
    Q_OBJECT

private slots:
    void defaultsSerialize_data()
    {
        QTest::addColumn<QString>("serialized");
        QTest::addColumn<QString>("expected");
        // The comparison is on exact text: reals keep their .0 while whole numbers such as
        // videoFit have none, so a field whose type changed would show up here. Key order counts
        // too.
        QTest::newRow("PlaySetting")
            << PlaySetting::defaults().serialize()
            << R"({"videoFit":1,"subtitleFontsize":32.0,"subtitleOutlineSize":2.0,"playRate":1.0,"volume":0.5,)"
               R"("enablePIP":false,"autoFullscreen":true,"alwaysPortrait":false,"enableJumpToNext":true,)"
               R"("jumpToNextThreshold":180.0,"enableSkipOpening":true,"skipOpeningThreshold":180.0,)"
               R"("playerbufferSize":32.0,"speedChipVisible":false,"enableHardwareAcceleration":true,)"
               R"("alwaysLandscape":true,"enableSeekGesture":true,"enableLongpressSpeedup":false,)"
               R"("enableSeekOnDoubleTap":true,"enableVolumeGesture":true,"enableBrightnessGesture":true,)"
               R"("maxCacheFileSize":10.0,"maxCacheSize":10.0,"preCacheSize":10.0,"enableCache":false,"enableMPV":true})";
        // Many keys are the same as in PlaySetting, but the defaults are not: volume is 50.0 here
        // and 0.5 there, and enableLongpressSpeedup is true here and false there.
        QTest::newRow("MpvSetting")
            << MpvSetting::defaults().serialize()
            << R"({"videoFit":1,"subtitleFontsize":32.0,"subtitleFontBold":false,"subtitleBackground":false,)"
               R"("playRate":1.0,"volume":50.0,"libassFont":"pingfang-normal.ttf","enableLibass":false,)"
               R"("enableGpuNext":false,"enableFullscreen":false,"enableJumpToNext":true,"jumpToNextThreshold":180.0,)"
               R"("enableSkipOpening":true,"skipOpeningThreshold":180.0,"playerbufferSize":32.0,)"
               R"("speedChipVisible":false,"enableHardwareAcceleration":true,"alwaysPortrait":false,)"
               R"("enableSeekGesture":true,"enableLongpressSpeedup":true,"enableSeekOnDoubleTap":true,)"
               R"("enableVolumeGesture":true,"enableBrightnessGesture":true})";
        QTest::newRow("LibrarySetting")
            << LibrarySetting::defaults().serialize()
            << R"({"allSortIndex":0,"allSortOrder":"Descending","seriesSortIndex":0,"seriesSortOrder":"Descending",)"
               R"("preferredVersion":"1080p","preferredSubtitle":"chinese"})";
        QTest::newRow("ServerSetting")
            << ServerSetting::defaults().serialize()
            << R"({"displayAvatar":true,"displayUsername":true,"dragAndDropSort":false,"enableHomeDataCache":true,)"
               R"("enableHomeShimmer":true,"enableFilter":false,"iconSize":60.0,"iconType":0,"showType":0})";
    }

    void defaultsSerialize()
    {
        QFETCH(QString, serialized);
        QFETCH(QString, expected);
        QCOMPARE(serialized, expected);
    }

    void defaultTextReadsBackAsDefaults()
    {
        QCOMPARE(PlaySetting::deserialize(PlaySetting::defaults().serialize()), PlaySetting::defaults());
        QCOMPARE(MpvSetting::deserialize(MpvSetting::defaults().serialize()), MpvSetting::defaults());
        QCOMPARE(ServerSetting::deserialize(ServerSetting::defaults().serialize()), ServerSetting::defaults());
        // For this record two fields stand for the whole: one sort order and the preferred
        // version.
        const auto library = LibrarySetting::deserialize(LibrarySetting::defaults().serialize());
        QCOMPARE(library.allSortOrder, QStringLiteral("Descending"));
        QCOMPARE(library.preferredVersion, QStringLiteral("1080p"));
    }

    void emptyObjectGivesEmptyFieldsAndCopyWithFillsOne()
    {
        // An empty object is valid input and gives a record with no values. It is not filled from
        // the defaults, unlike text that holds no object at all, which
        // unexpectedJsonIsReadLeniently covers.
        const auto empty = PlaySetting::deserialize(QStringLiteral("{}"));
        QCOMPARE(empty, PlaySetting());
        const auto changed = empty.copyWith({.volume = 0.8});
        PlaySetting expected;
        expected.volume = 0.8;
        QCOMPARE(changed, expected);
        // PlaySetting writes 26 keys, so with volume filled 25 nulls remain. Adding a field to the
        // record changes this number.
        QCOMPARE(changed.serialize().count(QStringLiteral("null")), 25);
        QVERIFY(changed.serialize().contains(QStringLiteral("\"volume\":0.8")));
    }

    void copyWithCarriesWhatItCannotChange()
    {
        // Every field copyWith can take, changed at once; the rest must stay as stored.
        auto play = PlaySetting::defaults();
        // Both values differ from the defaults, false and 10.0, so a copy that was rebuilt from
        // the defaults instead of from play would be noticed.
        play.enablePIP = true;
        play.maxCacheSize = 99.0;
        // Designated initializers must follow the declaration order of the struct they fill, so a
        // new field has to be put at its matching place here.
        const auto p = play.copyWith({.videoFit = 3,
                                      .subtitleFontsize = 40.0,
                                      .playRate = 1.0,
                                      .volume = 0.1,
                                      .alwaysPortrait = true,
                                      .enableJumpToNext = false,
                                      .jumpToNextThreshold = 2.0,
                                      .enableSkipOpening = false,
                                      .skipOpeningThreshold = 3.0,
                                      .speedChipVisible = true,
                                      .alwaysLandscape = false,
                                      .enableSeekGesture = false,
                                      .enableLongpressSpeedup = true,
                                      .enableSeekOnDoubleTap = false,
                                      .enableVolumeGesture = false,
                                      .enableBrightnessGesture = false,
                                      .enableMPV = false});
        // The first five checks cover fields that the call above does not name and that must come
        // through untouched; the last three are samples of changed ones.
        QCOMPARE(p.enablePIP, true);
        QCOMPARE(p.maxCacheSize, 99.0);
        QCOMPARE(p.subtitleOutlineSize, 2.0);
        QCOMPARE(p.enableHardwareAcceleration, true);
        QCOMPARE(p.playerbufferSize, 32.0);
        QCOMPARE(p.enableMPV, false);
        QCOMPARE(p.videoFit, 3);
        QCOMPARE(p.skipOpeningThreshold, 3.0);

        auto server = ServerSetting::defaults();
        // displayAvatar and enableFilter are turned away from their defaults, true and false,
        // before the copy, as they are the two server fields that the changes below do not name.
        server.displayAvatar = false;
        server.enableFilter = true;
        const auto s = server.copyWith({.displayUsername = false,
                                        .dragAndDropSort = true,
                                        .enableHomeDataCache = false,
                                        .enableHomeShimmer = false,
                                        .iconSize = 80.0,
                                        .iconType = 1,
                                        .showType = 1});
        QCOMPARE(s.displayAvatar, false);
        QCOMPARE(s.enableFilter, true);
        QCOMPARE(s.iconSize, 80.0);
        // The record stores the choice as an index, and showTypeAt() turns it into the enumeration
        // value: 1 is list.
        QCOMPARE(showTypeAt(*s.showType), ShowType::list);

        auto mpv = MpvSetting::defaults();
        mpv.enableFullscreen = true;
        QCOMPARE(mpv.copyWith({.volume = 70.0, .libassFont = QStringLiteral("a.ttf")}).enableFullscreen, true);

        const auto library = LibrarySetting::defaults().copyWith({.allSortOrder = QStringLiteral("Ascending"),
                                                                   .preferredVersion = QStringLiteral("2160p")});
        QCOMPARE(library.allSortOrder, QStringLiteral("Ascending"));
        // Changing allSortOrder must leave the separate order for series alone.
        QCOMPARE(library.seriesSortOrder, QStringLiteral("Descending"));
        QCOMPARE(library.preferredVersion, QStringLiteral("2160p"));
    }

    // Store files written before the records came from one table: each record's text reads
    // back and is written again byte for byte (nulls, reals and key order included).
    void storedTextsWriteBackUnchanged_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        for (const char *name : {"settings_defaults.gs", "settings_changed.gs"}) {
            // The data files are found through an environment variable. If it is unset, the path
            // starts at /tests, and a failed open reports that path in its message.
            QFile file(qEnvironmentVariable("KAVUL_SOURCE_DIR") + QStringLiteral("/tests/store/data/") + QLatin1String(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const kv::Json store = kv::parse(file.readAll());
            for (const char *key : {"playSetting", "mpvSetting", "librarySetting", "serverSetting"}) {
                QVERIFY2(store.contains(key), key);
                // Each setting is held in the store as a string that itself contains JSON, so it
                // is taken out as text and not as an object. Two files with four keys give eight
                // rows, named like "settings_changed.gs mpvSetting".
                QTest::addRow("%s %s", name, key) << QString::fromLatin1(key)
                                                  << kv::toQString(store[key].get<std::string>());
            }
        }
    }

    void storedTextsWriteBackUnchanged()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QString again;
        if (key == u"playSetting")
            again = PlaySetting::deserialize(text).serialize();
        else if (key == u"mpvSetting")
            again = MpvSetting::deserialize(text).serialize();
        else if (key == u"librarySetting")
            again = LibrarySetting::deserialize(text).serialize();
        else
            again = ServerSetting::deserialize(text).serialize();
        // Comparing text is stricter than comparing records: a real written as 32 instead of 32.0,
        // or a null key left out, could read back as an equal record but fails here.
        QCOMPARE(again, text);
    }

    // What the settings pages assign reaches the record through copyWith, one field each; a
    // misspelt field, a field copyWith carries over, or a value of another kind is refused
    // and changes nothing.
    void assignmentsReachTheRecordThroughCopyWith_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QStringList>("refused");

        // videoFit arrives as the real 3.0 although the property is an int; Qt converts it on
        // assignment, and the record must hold 3.
        QTest::newRow("known keys") << QVariantMap{{"enableSeekGesture", false}, {"videoFit", 3.0}, {"volume", 0.6}}
                                    << QStringList{};
        // Each row also sets volume to 0.6, which shows that one refused key does not keep the
        // others from being taken.
        QTest::newRow("misspelt key") << QVariantMap{{"enableSeekGesure", false}, {"volume", 0.6}}
                                      << QStringList{"enableSeekGesure"};
        QTest::newRow("field copyWith keeps") << QVariantMap{{"enablePIP", true}, {"volume", 0.6}}
                                              << QStringList{"enablePIP"};
        QTest::newRow("value of another kind") << QVariantMap{{"volume", 0.6}, {"playRate", "fast"}}
                                               << QStringList{"playRate"};
    }

    void assignmentsReachTheRecordThroughCopyWith()
    {
        QFETCH(QVariantMap, map);
        QFETCH(QStringList, refused);

        PlaySettingObject object;
        QStringList notTaken;
        for (auto it = map.begin(); it != map.end(); ++it) {
            // setProperty() returns false for an undeclared name, for a property that cannot be
            // written and for a value that cannot be converted, so this one check covers the three
            // kinds of refusal.
            if (!object.setProperty(qPrintable(it.key()), it.value()))
                notTaken << it.key();
        }
        QCOMPARE(notTaken, refused);
        const PlaySetting &changed = object.record();
        QCOMPARE(changed.volume, 0.6);
        QCOMPARE(changed.playRate, 1.0);
        QCOMPARE(changed.enablePIP, false);
        // The default is true and the one row that spells the key correctly sets false, so the
        // expected value is the opposite of contains(). In the misspelt row the field must stay
        // true.
        QCOMPARE(changed.enableSeekGesture, !map.contains("enableSeekGesture"));
        QCOMPARE(changed.videoFit, map.contains("videoFit") ? 3 : 1);
    }

    void unexpectedJsonIsReadLeniently_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // serialize() of what was read

        // Holds the six switches that come before iconSize in the output, so the rows that leave
        // them empty need to spell out only the last three keys.
        const QString nulls = QStringLiteral(R"("displayAvatar":null,"displayUsername":null,"dragAndDropSort":null,)"
                                             R"("enableHomeDataCache":null,"enableHomeShimmer":null,"enableFilter":null,)");
        // A whole number is accepted for a real field and written back as 32.0. The reverse does
        // not hold: in the next row, 1.5 for the whole-number iconType leaves that field empty.
        QTest::newRow("whole number for a real")
            << R"({"iconSize":32})" << "{" + nulls + R"("iconSize":32.0,"iconType":null,"showType":null})";
        // A wrong type empties its own field only: showType keeps its 1 beside three refused
        // neighbours.
        QTest::newRow("wrong types leave fields empty")
            << R"({"iconSize":"big","iconType":1.5,"showType":1,"displayAvatar":"yes"})"
            << "{" + nulls + R"("iconSize":null,"iconType":null,"showType":1})";
        QTest::newRow("unknown keys ignored") << R"({"extra":[1],"iconType":2})"
                                              << "{" + nulls + R"("iconSize":null,"iconType":2,"showType":null})";
        // When the text is no JSON object at all, the whole record falls back to its defaults,
        // instead of becoming empty as it does for {}.
        QTest::newRow("not an object") << "[1,2]" << ServerSetting::defaults().serialize();
        QTest::newRow("not JSON") << "{oops" << ServerSetting::defaults().serialize();
        QTest::newRow("empty text") << "" << ServerSetting::defaults().serialize();
    }

    void unexpectedJsonIsReadLeniently()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ServerSetting::deserialize(text).serialize(), expected);
    }

    // Each QML object has one property per field, in the table's order, typed as the field;
    // exactly the fields copyWith changes can be assigned.
    void objectsFollowTheTables_data()
    {
        QTest::addColumn<const QMetaObject *>("meta");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("assignable");
        QTest::addColumn<QString>("defaults");
        // The keys come from toJson() and the assignable ones from changeFields(), so a field
        // added to the record but not to its wrapper, or the other way round, makes a row fail.
        QTest::newRow("PlaySetting") << &PlaySettingObject::staticMetaObject << jsonKeys<PlaySetting>()
                                     << changeKeys<PlaySetting>() << PlaySetting::defaults().serialize();
        QTest::newRow("MpvSetting") << &MpvSettingObject::staticMetaObject << jsonKeys<MpvSetting>()
                                    << changeKeys<MpvSetting>() << MpvSetting::defaults().serialize();
        QTest::newRow("LibrarySetting") << &LibrarySettingObject::staticMetaObject << jsonKeys<LibrarySetting>()
                                        << changeKeys<LibrarySetting>() << LibrarySetting::defaults().serialize();
        QTest::newRow("ServerSetting") << &ServerSettingObject::staticMetaObject << jsonKeys<ServerSetting>()
                                       << changeKeys<ServerSetting>() << ServerSetting::defaults().serialize();
    }

    void objectsFollowTheTables()
    {
        QFETCH(const QMetaObject *, meta);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, assignable);
        QFETCH(QString, defaults);
        const kv::Json stored = kv::parse(kv::toStdString(defaults));
        QStringList properties;
        // Starting at propertyOffset() skips the properties inherited from QObject, such as
        // objectName, which have no field in the record.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const QString name = QString::fromLatin1(property.name());
            properties << name;
            // The equality works both ways: a field that can be changed must be writable, and a
            // field that copyWith() carries over must not be.
            QCOMPARE(property.isWritable(), assignable.contains(name));
            QVERIFY2(property.hasNotifySignal(), property.name());
            // This relies on the defaults having a value for each field, since an empty one would
            // report "null" and match no property type.
            QCOMPARE(QString::fromLatin1(storedKind(property.metaType())),
                     QString::fromLatin1(stored[name.toStdString()].type_name()));
        }
        QCOMPARE(properties, keys);
    }

    // While the record lacks a field, QML reads the settings pages' fallback, which is not
    // always the default; a present value is read as stored.
    void objectsShowTheFallbackOfAnAbsentField_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("shown");
        // The fallback belongs to the record and not to the field name: enableSeekGesture falls
        // back to false here and to true in MpvSetting, although both records default to true.
        QTest::newRow("seek gesture, second player") << "PlaySetting" << "enableSeekGesture" << QVariant(false);
        QTest::newRow("seek gesture, libmpv") << "MpvSetting" << "enableSeekGesture" << QVariant(true);
        QTest::newRow("always landscape") << "PlaySetting" << "alwaysLandscape" << QVariant(false);
        QTest::newRow("speed chip, second player") << "PlaySetting" << "speedChipVisible" << QVariant(true);
        QTest::newRow("speed chip, libmpv") << "MpvSetting" << "speedChipVisible" << QVariant(true);
        // The fallback is 16.0 while the default is 32.0, so a record without the field and a
        // record of defaults show different sizes.
        QTest::newRow("subtitle size, second player") << "PlaySetting" << "subtitleFontsize" << QVariant(16.0);
        QTest::newRow("subtitle size, libmpv") << "MpvSetting" << "subtitleFontsize" << QVariant(32.0);
        QTest::newRow("fit") << "PlaySetting" << "videoFit" << QVariant(0);
        QTest::newRow("player choice") << "PlaySetting" << "enableMPV" << QVariant(true);
        QTest::newRow("hardware decoding") << "MpvSetting" << "enableHardwareAcceleration" << QVariant(false);
        QTest::newRow("long-press speed-up") << "MpvSetting" << "enableLongpressSpeedup" << QVariant(false);
        QTest::newRow("libass font") << "MpvSetting" << "libassFont" << QVariant(QString());
        QTest::newRow("volume, libmpv") << "MpvSetting" << "volume" << QVariant(50.0);
        QTest::newRow("sort order") << "LibrarySetting" << "allSortOrder" << QVariant(QStringLiteral("Descending"));
        // Another fallback that is the opposite of its default, which is false.
        QTest::newRow("drag and drop") << "ServerSetting" << "dragAndDropSort" << QVariant(true);
        QTest::newRow("icon size") << "ServerSetting" << "iconSize" << QVariant(60.0);
    }

    void objectsShowTheFallbackOfAnAbsentField()
    {
        QFETCH(QString, record);
        QFETCH(QString, field);
        QFETCH(QVariant, shown);
        const auto object = emptyObject(record);
        const QVariant read = object->property(qPrintable(field));
        // The type is checked on its own because QVariant compares numbers across types: a whole
        // 16 would equal 16.0, and a wrong property type would go unnoticed.
        QCOMPARE(read.metaType(), shown.metaType());
        QCOMPARE(read, shown);
    }

    void objectsReadStoredValues()
    {
        PlaySettingObject play;
        play.setRecord(PlaySetting::deserialize(QStringLiteral(R"({"enableSeekGesture":true,"videoFit":3})")));
        QCOMPARE(play.property("enableSeekGesture"), QVariant(true));
        QCOMPARE(play.property("videoFit"), QVariant(3));
        // Without setRecord() the object shows its default record, so the font is the default name
        // and not the empty fallback.
        MpvSettingObject mpv;
        QCOMPARE(mpv.property("libassFont"), QVariant(QStringLiteral("pingfang-normal.ttf")));
    }

    // An assignment hands its owner the one field; the owner's new record then shows.
    void assignmentHandsTheOneFieldToTheOwner()
    {
        QList<PlaySetting> asked;
        // Each change is applied to an empty record, so only the assigned field is filled, and the
        // comparison below proves that one field came with each call, in the order of assignment.
        PlaySettingObject object([&asked](const PlaySetting::Changes &changes) { asked << PlaySetting().copyWith(changes); });
        QSignalSpy changed(&object, &PlaySettingObject::changed);
        QVERIFY(object.setProperty("volume", 0.8));
        QVERIFY(object.setProperty("enableSeekGesture", false));
        PlaySetting volume;
        volume.volume = 0.8;
        PlaySetting seek;
        seek.enableSeekGesture = false;
        QCOMPARE(asked, (QList<PlaySetting>{volume, seek}));
        // With an owner the object only passes the request on: no signal is sent, and its record
        // stays as it was until setRecord() is called.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(object.record(), PlaySetting::defaults());

        // The test now plays the owner's part; it is the new record that makes changed fire and
        // the property show 0.8.
        object.setRecord(object.record().copyWith({.volume = 0.8}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(object.property("volume"), QVariant(0.8));

        // A field copyWith carries cannot be assigned.
        QVERIFY(!object.setProperty("enablePIP", true));
        // The refused assignment must not reach the callback either, so the count stays at the two
        // earlier requests.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(object.record().enablePIP, false);
    }

    void assignmentWithoutAnOwnerChangesTheObject()
    {
        // No callback is given, so the object applies the change to its own record and reports it
        // with a single signal.
        ServerSettingObject object;
        QSignalSpy changed(&object, &ServerSettingObject::changed);
        QVERIFY(object.setProperty("showType", 1));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(object.record(), ServerSetting::defaults().copyWith({.showType = 1}));
        QCOMPARE(object.property("showType"), QVariant(1));
    }

    void enumerationTexts()
    {
        QCOMPARE(iconTypeText(IconType::avatarFirst), QStringLiteral("IconType.avatarFirst"));
        QCOMPARE(iconTypeText(IconType::defaults), QStringLiteral("IconType.defaults"));
        QCOMPARE(showTypeText(ShowType::list), QStringLiteral("ShowType.list"));
        QCOMPARE(iconTypeAt(1), IconType::logoFirst);
        // An index without a matching value gives nullopt instead of a wrong choice, checked past
        // the upper end with 3 and below zero with -1.
        QCOMPARE(iconTypeAt(3), std::nullopt);
        QCOMPARE(showTypeAt(-1), std::nullopt);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc output is included below it because
// the class with Q_OBJECT is defined in a .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestSettingsRecords)
#include "tst_settings_records.moc"
