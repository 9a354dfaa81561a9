/*
 * Checks that records put in a QVariantMap can be read from QML under their JSON keys.
 * initTestCase runs once, first, and publishes the map as the context property args on the engine
 * the class owns; qmlReadsFields then evaluates one expression per row against that context.
 * propertiesFollowTheTable needs no engine: it compares the properties in a record's meta-object
 * with the keys of its jsonFields table, which jsonKeys collects. If initTestCase fails, Qt Test
 * skips the other slots.
 */
#include "models/emby_item.h"
#include "models/playback.h"
#include "models/qml_value.h"

#include <QFile>
#include <QMetaProperty>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTest>

namespace {

// R needs a static jsonFields() returning a tuple whose elements have a key. std::apply unpacks
// the tuple and the comma fold appends from left to right, so the list keeps the table's order,
// which propertiesFollowTheTable relies on.
template<class R>
QStringList jsonKeys()
{
    QStringList keys;
    std::apply([&](const auto &...f) { (keys.append(QString::fromLatin1(f.key)), ...); }, R::jsonFields());
    return keys;
}

} // namespace

// Records travel to the views inside argument maps; QML reads their fields by JSON key.
class TestRecordGadgets : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;

private slots:
    void initTestCase()
    {
        // The path hangs on an environment variable. With it unset, the path starts at the file
        // system root and the open check below is what stops the run.
        QFile file(qEnvironmentVariable("KAVUL_SOURCE_DIR") + QStringLiteral("/tests/models/fixtures/item_full.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const EmbyItem item = EmbyItem::fromJson(kv::parse(file.readAll()));

        // seasonId is left unset on purpose of the "selected absent" row, as subtitle is in the
        // options below for the "option without subtitle" row.
        SelectedMedia selected{.id = QStringLiteral("1001"), .position = std::chrono::milliseconds(1234), .audioIndex = 2};
        const std::vector<Select> options{{.title = QStringLiteral("Mirror A"), .value = QStringLiteral("0")},
                                          {.title = QStringLiteral("Mirror B"), .value = QStringLiteral("1")}};
        const QVariantMap args{{QStringLiteral("media"), QVariant::fromValue(item)},
                               {QStringLiteral("empty"), QVariant::fromValue(EmbyItem{})},
                               {QStringLiteral("selected"), QVariant::fromValue(selected)},
                               {QStringLiteral("options"), qml::list(options)}};
        // The expressions in qmlReadsFields_data reach the records through this name, so it must
        // be set before one is evaluated.
        m_engine.rootContext()->setContextProperty(QStringLiteral("args"), args);

        // The map hands the same record back to C++.
        QCOMPARE(args.value(QStringLiteral("media")).value<EmbyItem>(), item);
        QCOMPARE(args.value(QStringLiteral("selected")).value<SelectedMedia>(), selected);
    }

    // Each record's QML properties are its JSON keys, each typed and with its presence beside it.
    void propertiesFollowTheTable_data()
    {
        QTest::addColumn<const QMetaObject *>("meta");
        QTest::addColumn<QStringList>("keys");
        // A row pairs the meta-object with the key table of the same type. A record without a row
        // is not checked by this test.
        QTest::newRow("EmbyItem") << &EmbyItem::staticMetaObject << jsonKeys<EmbyItem>();
        QTest::newRow("UserData") << &UserData::staticMetaObject << jsonKeys<UserData>();
        QTest::newRow("Person") << &Person::staticMetaObject << jsonKeys<Person>();
        QTest::newRow("GenreItem") << &GenreItem::staticMetaObject << jsonKeys<GenreItem>();
        QTest::newRow("ExternalUrl") << &ExternalUrl::staticMetaObject << jsonKeys<ExternalUrl>();
        QTest::newRow("ImagesCustom") << &ImagesCustom::staticMetaObject << jsonKeys<ImagesCustom>();
        QTest::newRow("ImageTags") << &ImageTags::staticMetaObject << jsonKeys<ImageTags>();
        QTest::newRow("MediaSource") << &MediaSource::staticMetaObject << jsonKeys<MediaSource>();
        QTest::newRow("MediaStream") << &MediaStream::staticMetaObject << jsonKeys<MediaStream>();
        QTest::newRow("PlayMediaSource") << &PlayMediaSource::staticMetaObject << jsonKeys<PlayMediaSource>();
        QTest::newRow("PlaybackInfo") << &PlaybackInfo::staticMetaObject << jsonKeys<PlaybackInfo>();
    }

    void propertiesFollowTheTable()
    {
        QFETCH(const QMetaObject *, meta);
        QFETCH(QStringList, keys);
        QStringList names;
        // Starting at propertyOffset() leaves out properties inherited from a base.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            names << QString::fromLatin1(meta->property(i).name());
        // Each key gives two names in a row: Name gives Name, hasName. The key is appended as it
        // stands, so its first letter is not raised, unlike hasId for id in SelectedMedia.
        QStringList expected;
        for (const QString &key : keys)
            expected << key << QStringLiteral("has") + key;
        // Comparing the lists checks names, number and order at once.
        QCOMPARE(names, expected);
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            QVERIFY2(meta->property(i).metaType() != QMetaType::fromType<QVariant>(), meta->property(i).name());
    }

    void qmlReadsFields_data()
    {
        // Expected values are text because the test wraps each expression in String().
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("value");
        QTest::newRow("text") << "args.media.Name" << "The Film";
        // This value needs more than 32 bits but is below 2^53, so a JavaScript number holds it
        // exactly.
        QTest::newRow("integer") << "args.media.RunTimeTicks" << "81234560000";
        QTest::newRow("number") << "args.media.CommunityRating" << "8";
        // toISOString() writes UTC, so the result does not depend on the machine's time zone.
        QTest::newRow("date") << "args.media.DateCreated.toISOString()" << "2024-05-01T18:30:05.123Z";
        QTest::newRow("text list") << "args.media.ProductionLocations[1]" << "12";
        QTest::newRow("user data flag") << "args.media.UserData.IsFavorite" << "false";
        QTest::newRow("user data real") << "args.media.UserData.PlayedPercentage" << "50";
        QTest::newRow("stream of a source") << "args.media.MediaSources[0].MediaStreams[2].Title" << "简体中文";
        QTest::newRow("source count") << "args.media.MediaSources.length" << "2";
        QTest::newRow("genre") << "args.media.GenreItems[0].Name + args.media.GenreItems[0].Id" << "Drama3";
        QTest::newRow("link") << "args.media.ExternalUrls[0].Url" << "https://www.imdb.com/title/tt0000001";
        QTest::newRow("person's user data") << "args.media.People[0].UserData.IsFavorite" << "true";
        // An absent field reads as its type's empty value; hasX tells it from a present one.
        QTest::newRow("absent record") << "args.media.People[1].hasUserData" << "false";
        // Were the absent record undefined, reading a field of it would throw a TypeError and fail
        // the test.
        QTest::newRow("absent record's field") << "args.media.People[1].UserData.IsFavorite" << "false";
        QTest::newRow("present record") << "args.media.People[0].hasUserData" << "true";
        // The slashes make an empty text visible: false, then "/", nothing, "/" gives false//,
        // while undefined would give false/undefined/.
        QTest::newRow("absent text") << "args.empty.hasName + '/' + args.empty.Name + '/'" << "false//";
        QTest::newRow("present text") << "args.media.hasName" << "true";
        QTest::newRow("absent number") << "args.empty.hasIndexNumber + ' ' + args.empty.IndexNumber" << "false 0";
        QTest::newRow("absent date") << "args.empty.hasPremiereDate" << "false";
        QTest::newRow("typed number") << "typeof args.media.RunTimeTicks" << "number";
        // map() and join() work only if the list reaches QML as something with array methods.
        QTest::newRow("list as array") << "args.media.GenreItems.map(g => g.Name).join()" << "Drama,Anime";
        QTest::newRow("empty list") << "args.empty.People.length" << "0";
        QTest::newRow("children") << "args.media.Children.length" << "3";
        QTest::newRow("child image")
            << "args.media.Children[1].ImagesCustom.primary"
            << "https://emby.example:8920/emby/Items/c2/Images/Primary?quality=100&tag=pc2";
        QTest::newRow("selected index") << "args.selected.audioIndex" << "2";
        // The field is a std::chrono duration in C++; QML reads its count of milliseconds.
        QTest::newRow("selected position") << "args.selected.position" << "1234";
        QTest::newRow("selected text") << "args.selected.hasId + ' ' + args.selected.id" << "true 1001";
        QTest::newRow("selected absent") << "args.selected.hasSeasonId + '/' + args.selected.seasonId + '/'" << "false//";
        QTest::newRow("option") << "args.options[1].value + args.options[1].title" << "1Mirror B";
        QTest::newRow("option without subtitle")
            << "args.options[1].hasSubtitle + '/' + args.options[1].subtitle + '/'" << "false//";
    }

    void qmlReadsFields()
    {
        QFETCH(QString, expression);
        QFETCH(QString, value);
        // String() turns numbers, booleans and undefined into text by JavaScript's own rules. With
        // no scope object, names are looked up in the root context.
        QQmlExpression expr(m_engine.rootContext(), nullptr, QStringLiteral("String(%1)").arg(expression));
        const QVariant result = expr.evaluate();
        // Checked before the value, because a failed expression returns an invalid QVariant, which
        // would read as an empty text and hide the cause.
        QVERIFY2(!expr.hasError(), qPrintable(expr.error().toString()));
        QCOMPARE(result.toString(), value);
    }
};

// The main function creates the application object before the test object, which the QQmlEngine
// member needs.
QTEST_MAIN(TestRecordGadgets)
#include "tst_record_gadgets.moc"
