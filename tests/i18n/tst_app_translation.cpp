// The application's tables looked up as the screens do: zh_CN current, en_US fallback.
#include "generated/translations.h"

#include "i18n/translations.h"

#include <QtTest>

using kv::Translations;

class TstAppTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // One shared instance serves every row. Tables and fallback are set once here, and the
        // test methods change nothing but the locale.
        auto &translations = Translations::instance();
        translations.setTables(AppTranslation::translations());
        translations.setFallbackLocale(QStringLiteral("en_US"));
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // The rows follow the order of lookup: the current locale's table, then the en_US
        // fallback, then the key itself.
        QTest::newRow("zh") << "zh_CN" << "Settings" << QStringLiteral(u"设置");
        QTest::newRow("en") << "en_US" << "Settings" << "Settings";
        QTest::newRow("only en_US, shown in zh_CN") << "zh_CN" << "Show_more" << "Show more";
        QTest::newRow("only en_US, Enable_media") << "zh_CN" << "Enable_media" << "Enable media";
        // With en_US current, the fallback is the same table, so a key held only by zh_CN comes
        // back as the key. "Library" looks like a real text; the next row shows by its underscore
        // that it is the key.
        QTest::newRow("only zh_CN, shown in en_US") << "en_US" << "Library" << "Library";
        QTest::newRow("only zh_CN, key shown") << "en_US" << "Scrape_failed" << "Scrape_failed";
        QTest::newRow("only zh_CN, in zh_CN") << "zh_CN" << "Scrape_failed" << QStringLiteral(u"抓取失败");
        QTest::newRow("neither, zh") << "zh_CN" << "No_such_key" << "No_such_key";
        QTest::newRow("neither, en") << "en_US" << "No_such_key" << "No_such_key";
        // Table texts must come through untouched, without trimming or correction.
        QTest::newRow("leading blank kept") << "en_US" << "Download_success" << " Download success";
        QTest::newRow("run-together text kept") << "en_US" << "Are_you_sure_to_reset" << "Are you sure toreset";
        QTest::newRow("value name as key") << "zh_CN" << "Descending" << QStringLiteral(u"降序");
        // A value such as a resolution may be passed as a key and is then shown as it is.
        QTest::newRow("version has no entry") << "zh_CN" << "1080p" << "1080p";
    }

    void lookup()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, text);
        // Set for each row, so that a row does not depend on the one before it.
        Translations::instance().setLocale(locale);
        QCOMPARE(kv::tr(key), text);
    }

    void parameters_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("text");
        // Parameter names include the "@", so "@count" is replaced as a whole: "@count Items" with
        // 12 becomes "12 Items".
        QTest::newRow("count zh") << "zh_CN" << "number_items" << QVariantMap{{"@count", "12"}}
                                  << QStringLiteral(u"12 项");
        QTest::newRow("count en") << "en_US" << "number_items" << QVariantMap{{"@count", "12"}} << "12 Items";
        QTest::newRow("two names zh") << "zh_CN" << "time_hour" << QVariantMap{{"@hour", "1"}, {"@minute", "5"}}
                                      << QStringLiteral(u"1 小时 5 分钟");
        QTest::newRow("two names en") << "en_US" << "time_hour" << QVariantMap{{"@hour", "1"}, {"@minute", "5"}}
                                      << "1 hour 5 minutes";
        // A placeholder without a matching parameter stays visible in the text and is not blanked.
        // The next row shows the same when only a different name is given.
        QTest::newRow("unfilled stays") << "zh_CN" << "Sync_items" << QVariantMap() << QStringLiteral(u"同步 @count 项");
        QTest::newRow("other name leaves it") << "en_US" << "Upload_items" << QVariantMap{{"@number", "3"}}
                                              << "Upload @count items";
        // The name is directly followed by a further character in the text, so replacement must
        // not rely on a blank to end it.
        QTest::newRow("no blank after the name") << "zh_CN" << "Backforward_count_second"
                                                 << QVariantMap{{"@second", "10"}} << QStringLiteral(u"后退10秒");
        QTest::newRow("server") << "en_US" << "Search_in_server" << QVariantMap{{"@server", "Home"}}
                                << "Search in Home";
        // Parameters are filled in even when lookup ends at the key itself. Here the name is
        // followed by an underscore and is still replaced.
        QTest::newRow("key in neither") << "en_US" << "No_@count_key" << QVariantMap{{"@count", "1"}} << "No_1_key";
    }

    void parameters()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QVariantMap, params);
        QFETCH(QString, text);
        Translations::instance().setLocale(locale);
        QCOMPARE(kv::trParams(key, params), text);
    }
};

QTEST_GUILESS_MAIN(TstAppTranslation)
#include "tst_app_translation.moc"
