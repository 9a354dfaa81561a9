// The two text tables as transcribed: sizes, the keys only one table holds, placeholders
// and a few texts whose exact form is easy to slip on.
#include "generated/translations.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using Tables = AppTranslation::Tables;

namespace {

// As sets, the tables can be compared with - and | whatever order their keys come in.
QSet<QString> keysOf(const AppTranslation::Table &table)
{
    return {table.keyBegin(), table.keyEnd()};
}

QSet<QString> setOf(const QStringList &list)
{
    return {list.begin(), list.end()};
}

// "@name" placeholders of a text; a name ends at the first character that is no ASCII letter.
QSet<QString> placeholders(const QString &text)
{
    // The group leaves out the "@", so "@hour 小时 @minute 分钟" gives hour and minute. A name used
    // twice in a text counts once.
    static const QRegularExpression re(QStringLiteral("@([A-Za-z]+)"));
    QSet<QString> names;
    for (const auto &match : re.globalMatch(text))
        names.insert(match.captured(1));
    return names;
}

} // namespace

class TstTranslationTables : public QObject
{
    Q_OBJECT

private slots:
    void tablesAndSizes()
    {
        const Tables &tables = AppTranslation::translations();
        // Exactly these two locales: a third table fails here just as a missing one does.
        QCOMPARE(setOf(tables.keys()), setOf({QStringLiteral("zh_CN"), QStringLiteral("en_US")}));
        const auto zh = keysOf(tables[QStringLiteral("zh_CN")]);
        const auto en = keysOf(tables[QStringLiteral("en_US")]);
        // The numbers hang together with the key lists of the next test: 322 - 9 and 316 - 3 both
        // leave 313 shared keys, and 313 + 9 + 3 is 325. Adding a key to one table changes its
        // size, the union and that table's list of extra keys.
        QCOMPARE(zh.size(), 322);
        QCOMPARE(en.size(), 316);
        QCOMPARE((zh | en).size(), 325);
    }

    void keysInOneTableOnly()
    {
        const Tables &tables = AppTranslation::translations();
        const auto zh = keysOf(tables[QStringLiteral("zh_CN")]);
        const auto en = keysOf(tables[QStringLiteral("en_US")]);
        // Checked in both directions, since equal sizes alone would not show a key swapped for
        // another. These are the keys for which lookup has to go to the fallback or end at the
        // key.
        QCOMPARE(zh - en, setOf({"Explorer", "Library", "Playlist", "Protocol", "Scrape_failed", "Fold",
                                 "Expand", "Enable_sign", "Sync"}));
        QCOMPARE(en - zh, setOf({"Show_more", "Show_less", "Enable_media"}));
    }

    void keysAndTextsAreWellFormed()
    {
        // Words of ASCII letters joined by single underscores. "Video_rate_num" fits; a digit, a
        // doubled underscore or one at either end does not.
        static const QRegularExpression keyForm(QStringLiteral("^[A-Za-z]+(_[A-Za-z]+)*$"));
        const Tables &tables = AppTranslation::translations();
        QStringList padded;
        for (auto table = tables.begin(); table != tables.end(); ++table) {
            for (auto it = table->begin(); it != table->end(); ++it) {
                // The key is given as the message, as the failing check alone would not tell which
                // entry is wrong.
                QVERIFY2(keyForm.match(it.key()).hasMatch(), qPrintable(it.key()));
                QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
                // Collected under "locale/key" and compared after the loop, so that both a new
                // text with a blank at its edge and the loss of the known one are noticed.
                if (it.value() != it.value().trimmed())
                    padded << table.key() + QLatin1Char('/') + it.key();
            }
        }
        // The one text that keeps a blank at its edge, as the screens show it.
        QCOMPARE(padded, QStringList{QStringLiteral("en_US/Download_success")});
    }

    void placeholdersPerKey()
    {
        // One list serves both tables, so a placeholder dropped or misspelt in a single
        // translation fails. Names are compared as sets, because translations may put them in a
        // different order.
        const QHash<QString, QSet<QString>> expected{
            {"Search_in_server", {"server"}},
            {"time_hour", {"hour", "minute"}},
            {"time_minute", {"minute"}},
            {"number_episodes", {"count"}},
            {"number_seasons", {"count"}},
            {"number_items", {"count"}},
            {"Sync_items", {"count"}},
            {"Upload_items", {"count"}},
            {"Download_items", {"count"}},
            {"Increase_volume_count", {"count"}},
            {"Decrease_volume_count", {"count"}},
            {"episode_number", {"number"}},
            {"Video_rate_num", {"num"}},
            {"Created_at", {"datetime"}},
            {"Backforward_count_second", {"second"}},
            {"Goforward_count_second", {"second"}},
        };
        const Tables &tables = AppTranslation::translations();
        for (auto table = tables.begin(); table != tables.end(); ++table) {
            QHash<QString, QSet<QString>> found;
            for (auto it = table->begin(); it != table->end(); ++it) {
                const auto names = placeholders(it.value());
                // Keys without placeholders are left out of the result. A stray "@name" in some
                // other text then appears as an extra key and breaks the comparison.
                if (!names.isEmpty())
                    found.insert(it.key(), names);
            }
            QCOMPARE(found, expected);
        }
    }

    void texts_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // Texts are pinned character for character, also where the wording looks odd or differs
        // from its key. A change to the table that tidies one of them has to change its row too.
        QTest::newRow("Settings zh") << "zh_CN" << "Settings" << QStringLiteral(u"设置");
        QTest::newRow("Settings en") << "en_US" << "Settings" << "Settings";
        QTest::newRow("leading blank") << "en_US" << "Download_success" << " Download success";
        QTest::newRow("run together") << "en_US" << "Are_you_sure_to_reset" << "Are you sure toreset";
        QTest::newRow("Video_rate_num en") << "en_US" << "Video_rate_num" << "Video_rate @num times";
        QTest::newRow("Data_is_uptodate en") << "en_US" << "Data_is_uptodate" << "Date is uptodate";
        QTest::newRow("defaults en") << "en_US" << "defaults" << "default";
        // The placeholder touches the character after it; a blank added there would be seen on the
        // screen.
        QTest::newRow("no blank before placeholder")
            << "zh_CN" << "Backforward_count_second" << QStringLiteral(u"后退@second秒");
        QTest::newRow("time_hour zh") << "zh_CN" << "time_hour" << QStringLiteral(u"@hour 小时 @minute 分钟");
        QTest::newRow("question mark zh") << "zh_CN" << "Delete_this_item" << QStringLiteral(u"确认删除此项?");
        QTest::newRow("english zh") << "zh_CN" << "english" << "English";
        QTest::newRow("Show_more en") << "en_US" << "Show_more" << "Show more";
        QTest::newRow("last zh row") << "zh_CN" << "Series_sort_order" << QStringLiteral(u"剧集排序规则");
    }

    void texts()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, text);
        const auto &t = AppTranslation::translations()[table];
        // Checked first because value gives an empty string for a missing key, which would look
        // like a wrong text and not a missing entry. A wrong table name ends here as well.
        QVERIFY(t.contains(key));
        QCOMPARE(t.value(key), text);
    }
};

QTEST_GUILESS_MAIN(TstTranslationTables)
#include "tst_translation_tables.moc"
