/*
 * Checks the text lookup that C++ and QML share. One process-wide Translations object holds tables
 * by locale and key and answers kv::tr(), kv::trParams(), QCoreApplication::translate() and QML's
 * qsTr(). A lookup tries the current locale, then another locale of the same language, then the
 * fallback locale, and finally returns the key itself. The tests change this shared object, so
 * init() puts tables, fallback and locale back before each one.
 */
#include "i18n/translations.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include <memory>

using kv::Translations;

namespace {

// The gaps matter as much as the entries: Show_more is missing from zh_CN, Library from en_US, and
// Traditional_only from zh_CN but not from zh_TW. Filling one changes what a lookup() row tests.
Translations::Tables sampleTables()
{
    return {
        {QStringLiteral("zh_CN"),
         {{"Settings", "设置"},
          {"Library", "媒体库"},
          {"number_items", "@count 项"},
          {"time_hour", "@hour 小时 @minute 分钟"},
          {"Backforward_count_second", "后退@second秒"},
          {"OK", "确定"}}},
        {QStringLiteral("zh_TW"), {{"Traditional_only", "繁體"}}},
        {QStringLiteral("en_US"),
         {{"Settings", "Settings"},
          {"Show_more", "Show more"},
          {"Traditional_only", "Traditional"},
          {"number_items", "@count Items"},
          {"time_hour", "@hour hour @minute minutes"}}},
    };
}

} // namespace

class TestI18n : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot of this name before every test function and every data row, so a test
    // that ends in en_US does not affect the next.
    void init()
    {
        auto &tr = Translations::instance();
        tr.setTables(sampleTables());
        tr.setFallbackLocale(QStringLiteral("en_US"));
        tr.setLocale(QStringLiteral("zh_CN"));
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("current table") << "zh_CN" << "Settings" << "设置";
        QTest::newRow("other locale") << "en_US" << "Settings" << "Settings";
        QTest::newRow("missing here, fallback has it") << "zh_CN" << "Show_more" << "Show more";
        // Both zh_TW and en_US hold this key; getting the Chinese text proves that the language is
        // tried before the fallback.
        QTest::newRow("same language before fallback") << "zh_CN" << "Traditional_only" << "繁體";
        // Only zh_CN has this key, and an English lookup does not go there, so the result is the
        // key itself.
        QTest::newRow("only in the other language") << "en_US" << "Library" << "Library";
        QTest::newRow("in neither table") << "zh_CN" << "Nowhere_key" << "Nowhere_key";
        QTest::newRow("in neither, English") << "en_US" << "Nowhere_key" << "Nowhere_key";
        QTest::newRow("no current locale") << "" << "Settings" << "Settings";
        // The text "Show more" differs from the key "Show_more", so it must have come from the
        // en_US fallback.
        QTest::newRow("locale without a table") << "fr_FR" << "Show_more" << "Show more";
    }
    void lookup()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Translations::instance().setLocale(locale);
        // The free function and the member must agree, since both read the same instance.
        QCOMPARE(kv::tr(key), expected);
        QCOMPARE(Translations::instance().tr(key), expected);
    }

    void params_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("expected");
        // Values need not be strings: the integer 12 is turned into text and "@count 项" becomes
        // "12 项".
        QTest::newRow("count") << "zh_CN" << "number_items" << QVariantMap{{"@count", 12}} << "12 项";
        // The '@' may be left out of the parameter name, although the text has it.
        QTest::newRow("name without @") << "en_US" << "number_items" << QVariantMap{{"count", "12"}} << "12 Items";
        QTest::newRow("two names") << "zh_CN" << "time_hour" << QVariantMap{{"@hour", 1}, {"@minute", 5}}
                                   << "1 小时 5 分钟";
        // No space or other separator is needed after a placeholder: "后退@second秒" becomes "后退10秒".
        QTest::newRow("followed directly by text")
            << "zh_CN" << "Backforward_count_second" << QVariantMap{{"@second", 10}} << "后退10秒";
        QTest::newRow("unfilled placeholder stays") << "en_US" << "time_hour" << QVariantMap{{"@hour", 2}}
                                                    << "2 hour @minute minutes";
        // Placeholders are filled after the lookup, so even a key returned for want of a text gets
        // its values.
        QTest::newRow("missing key with params") << "en_US" << "Gone_@count" << QVariantMap{{"@count", 3}}
                                                 << "Gone_3";
    }
    void params()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QVariantMap, params);
        QFETCH(QString, expected);
        Translations::instance().setLocale(locale);
        QCOMPARE(kv::trParams(key, params), expected);
    }

    void translatorServesAppTextsButNotQtOwn()
    {
        // The test installs no translator itself, so the Chinese answer shows that Translations
        // has one in place. The context "home_view" appears in no table; the text alone is the
        // key.
        QCOMPARE(QCoreApplication::translate("home_view", "Settings"), QStringLiteral("设置"));
        QCOMPARE(QCoreApplication::translate("home_view", "Nowhere_key"), QStringLiteral("Nowhere_key"));
        // The toolkit's own texts stay English even when a table holds the same key.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("OK"));
    }

    void qmlTextsFollowTheLocale()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine has to be attached for a later change of locale or tables to reach its
        // bindings.
        Translations::instance().attachEngine(&engine);
        QQmlComponent component(&engine);
        // "plain" and "filled" go through qsTr(), while "viaSingleton" reads only Tr, so both ways
        // of refreshing a binding are covered.
        component.setData(R"(
            import QtQuick
            import kavul.framework
            Item {
                property string plain: qsTr("Settings")
                property string filled: Tr.params(qsTr("number_items"), {count: 3})
                property string viaSingleton: Tr.locale + ":" + Tr.tr("Settings")
            }
        )", QUrl());
        // create() hands the object to the caller. Declared after the engine, it is destroyed
        // before it. If the QML does not load the pointer is null and errorString() gives the
        // reason.
        std::unique_ptr<QObject> item(component.create());
        QVERIFY2(item, qPrintable(component.errorString()));

        QCOMPARE(item->property("plain").toString(), QStringLiteral("设置"));
        QCOMPARE(item->property("filled").toString(), QStringLiteral("3 项"));
        QCOMPARE(item->property("viaSingleton").toString(), QStringLiteral("zh_CN:设置"));

        // The item is not created again; the bindings of the existing one have to change.
        Translations::instance().setLocale(QStringLiteral("en_US"));
        QCOMPARE(item->property("plain").toString(), QStringLiteral("Settings"));
        QCOMPARE(item->property("filled").toString(), QStringLiteral("3 Items"));
        QCOMPARE(item->property("viaSingleton").toString(), QStringLiteral("en_US:Settings"));

        // New tables take effect at once as well.
        auto tables = sampleTables();
        // Only this copy is edited, in the locale now in use, so the visible text must change
        // without another setLocale().
        tables[QStringLiteral("en_US")][QStringLiteral("Settings")] = QStringLiteral("Preferences");
        Translations::instance().setTables(tables);
        QCOMPARE(item->property("plain").toString(), QStringLiteral("Preferences"));
    }

    void destroyedEngineIsForgotten()
    {
        {
            // The inner scope destroys the engine while Translations lives on. If its pointer were
            // kept, the setLocale() below would reach a dead object.
            QQmlEngine engine;
            Translations::instance().attachEngine(&engine);
        }
        Translations::instance().setLocale(QStringLiteral("en_US"));
        QCOMPARE(kv::tr(QStringLiteral("Settings")), QStringLiteral("Settings"));
    }
};

// Qt Quick items need a GUI application, so the guiless main of the other tests would not do here.
QTEST_MAIN(TestI18n)
#include "tst_i18n.moc"
