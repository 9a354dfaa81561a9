#include "models/settings.h"

#include <QTest>

class TestSettingsRecords : public QObject
{
    Q_OBJECT

private slots:
    void defaultsSerialize_data()
    {
        QTest::addColumn<QString>("serialized");
        QTest::addColumn<QString>("expected");
        QTest::newRow("PlaySetting")
            << PlaySetting::defaults().serialize()
            << R"({"videoFit":1,"subtitleFontsize":32.0,"subtitleOutlineSize":2.0,"playRate":1.0,"volume":0.5,)"
               R"("enablePIP":false,"autoFullscreen":true,"alwaysPortrait":false,"enableJumpToNext":true,)"
               R"("jumpToNextThreshold":180.0,"enableSkipOpening":true,"skipOpeningThreshold":180.0,)"
               R"("playerbufferSize":32.0,"speedChipVisible":false,"enableHardwareAcceleration":true,)"
               R"("alwaysLandscape":true,"enableSeekGesture":true,"enableLongpressSpeedup":false,)"
               R"("enableSeekOnDoubleTap":true,"enableVolumeGesture":true,"enableBrightnessGesture":true,)"
               R"("maxCacheFileSize":10.0,"maxCacheSize":10.0,"preCacheSize":10.0,"enableCache":false,"enableMPV":true})";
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
        const auto library = LibrarySetting::deserialize(LibrarySetting::defaults().serialize());
        QCOMPARE(library.allSortOrder, QStringLiteral("Descending"));
        QCOMPARE(library.preferredVersion, QStringLiteral("1080p"));
    }

    void emptyObjectGivesEmptyFieldsAndCopyWithFillsOne()
    {
        const auto empty = PlaySetting::deserialize(QStringLiteral("{}"));
        QCOMPARE(empty, PlaySetting());
        const auto changed = empty.copyWith({.volume = 0.8});
        PlaySetting expected;
        expected.volume = 0.8;
        QCOMPARE(changed, expected);
        QCOMPARE(changed.serialize().count(QStringLiteral("null")), 25);
        QVERIFY(changed.serialize().contains(QStringLiteral("\"volume\":0.8")));
    }

    void copyWithCarriesWhatItCannotChange()
    {
        // Every field copyWith can take, changed at once; the rest must stay as stored.
        auto play = PlaySetting::defaults();
        play.enablePIP = true;
        play.maxCacheSize = 99.0;
        const auto p = play.copyWith({true, true, false, false, true, false, false, false, false, false, 1.0, 2.0, 3.0,
                                      true, 40.0, 3, 0.1});
        QCOMPARE(p.enablePIP, true);
        QCOMPARE(p.maxCacheSize, 99.0);
        QCOMPARE(p.subtitleOutlineSize, 2.0);
        QCOMPARE(p.enableHardwareAcceleration, true);
        QCOMPARE(p.enableMPV, false);
        QCOMPARE(p.videoFit, 3);

        auto server = ServerSetting::defaults();
        server.displayAvatar = false;
        server.enableFilter = true;
        const auto s = server.copyWith({false, true, false, false, 80.0, 1, 1});
        QCOMPARE(s.displayAvatar, false);
        QCOMPARE(s.enableFilter, true);
        QCOMPARE(s.iconSize, 80.0);
        QCOMPARE(showTypeAt(*s.showType), ShowType::list);

        auto mpv = MpvSetting::defaults();
        mpv.enableFullscreen = true;
        QCOMPARE(mpv.copyWith({.libassFont = QStringLiteral("a.ttf"), .volume = 70.0}).enableFullscreen, true);

        const auto library = LibrarySetting::defaults().copyWith({.allSortOrder = QStringLiteral("Ascending"),
                                                                   .preferredVersion = QStringLiteral("2160p")});
        QCOMPARE(library.allSortOrder, QStringLiteral("Ascending"));
        QCOMPARE(library.seriesSortOrder, QStringLiteral("Descending"));
        QCOMPARE(library.preferredVersion, QStringLiteral("2160p"));
    }

    void changeMapsReadTheChangeTable_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("logged");

        QTest::newRow("known keys") << QVariantMap{{"enableSeekGesture", false}, {"videoFit", 3.0}, {"volume", 0.6}}
                                    << 0 << "";
        QTest::newRow("misspelt key") << QVariantMap{{"enableSeekGesure", false}, {"volume", 0.6}} << 1
                                      << "enableSeekGesure";
        QTest::newRow("field copyWith keeps") << QVariantMap{{"enablePIP", true}, {"volume", 0.6}} << 1 << "enablePIP";
        QTest::newRow("value of another kind") << QVariantMap{{"volume", 0.6}, {"playRate", "fast"}} << 1
                                               << "playRate";
    }

    void changeMapsReadTheChangeTable()
    {
        QFETCH(QVariantMap, map);
        QFETCH(int, errors);
        QFETCH(QString, logged);

        QStringList lines;
        static QStringList *sink = nullptr;
        sink = &lines;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &m) {
            if (type == QtCriticalMsg)
                *sink << m;
        });
        const PlaySetting::Changes changes = changesFrom<PlaySetting>(map, "PlaySetting");
        qInstallMessageHandler(previous);

        QCOMPARE(lines.size(), errors);
        if (errors)
            QVERIFY2(lines.first().contains(logged), qPrintable(lines.first()));
        // What the map gives reaches the record through copyWith; the rest is left alone.
        const PlaySetting changed = PlaySetting::defaults().copyWith(changes);
        QCOMPARE(changed.volume, 0.6);
        QCOMPARE(changed.playRate, 1.0);
        QCOMPARE(changed.enablePIP, false);
        QCOMPARE(changed.enableSeekGesture, !map.contains("enableSeekGesture"));
        QCOMPARE(changed.videoFit, map.contains("videoFit") ? 3 : 1);
    }

    void unexpectedJsonIsReadLeniently_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // serialize() of what was read

        const QString nulls = QStringLiteral(R"("displayAvatar":null,"displayUsername":null,"dragAndDropSort":null,)"
                                             R"("enableHomeDataCache":null,"enableHomeShimmer":null,"enableFilter":null,)");
        QTest::newRow("whole number for a real")
            << R"({"iconSize":32})" << "{" + nulls + R"("iconSize":32.0,"iconType":null,"showType":null})";
        QTest::newRow("wrong types leave fields empty")
            << R"({"iconSize":"big","iconType":1.5,"showType":1,"displayAvatar":"yes"})"
            << "{" + nulls + R"("iconSize":null,"iconType":null,"showType":1})";
        QTest::newRow("unknown keys ignored") << R"({"extra":[1],"iconType":2})"
                                              << "{" + nulls + R"("iconSize":null,"iconType":2,"showType":null})";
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

    void enumerationTexts()
    {
        QCOMPARE(iconTypeText(IconType::avatarFirst), QStringLiteral("IconType.avatarFirst"));
        QCOMPARE(iconTypeText(IconType::defaults), QStringLiteral("IconType.defaults"));
        QCOMPARE(showTypeText(ShowType::list), QStringLiteral("ShowType.list"));
        QCOMPARE(iconTypeAt(1), IconType::logoFirst);
        QCOMPARE(iconTypeAt(3), std::nullopt);
        QCOMPARE(showTypeAt(-1), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestSettingsRecords)
#include "tst_settings_records.moc"
