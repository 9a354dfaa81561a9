/*
 * Checks the functions that build image addresses for a media server, mostly by comparing whole
 * URL strings, so parameter order and escaping count as much as content. Qt Test calls a slot
 * ending in _data first and then runs its partner once per row. The rows go from explicit
 * properties and server addresses to picking an image from an item's JSON, where the tag and the
 * id in the path must come from the same source. Later slots cover the avatar, the rounding of
 * widths and the QML singleton that views call. The slots share no mutable state, because server()
 * builds a fresh value on each call.
 */
#include "util/image_url.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

namespace {

// The defaults must agree with base below, since most expected URLs start with it. The user id and
// image tag are fixed because only the avatar test looks at them.
Server server(const QString &scheme = QStringLiteral("https"), const QString &host = QStringLiteral("emby.example"),
              std::optional<int> port = 8920)
{
    Server s;
    s.scheme = scheme;
    s.host = host;
    s.port = port;
    s.userId = QStringLiteral("u1");
    s.imageTag = QStringLiteral("img");
    return s;
}

// Ends in a slash so that a row can append the item id directly. Port 8920 stays visible because
// it is not the default for https.
const QString base = QStringLiteral("https://emby.example:8920/emby/Items/");

// An invalid QVariant in a row stands for an absent value, which differs from a present zero or
// empty one. That is why the optional columns are QVariant and not plain integers or strings.
std::optional<qint64> optionalInt(const QVariant &v)
{
    return v.isValid() ? std::optional(v.toLongLong()) : std::nullopt;
}

} // namespace

class TestImageUrl : public QObject
{
    Q_OBJECT

private slots:
    void queryKeysInOrder_data()
    {
        QTest::addColumn<QVariant>("maxWidth");
        QTest::addColumn<QVariant>("quality");
        QTest::addColumn<QVariant>("tag");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("url");
        // Fixes the order maxWidth, quality, tag. The comparison is on text, so the same
        // parameters in another order would fail.
        QTest::newRow("all three") << QVariant(400) << QVariant(90) << QVariant("abc") << int(ImageType::primary)
                                   << base + "i1/Images/Primary?maxWidth=400&quality=90&tag=abc";
        // A tag that is present but empty still yields "tag=", while the absent quality leaves no
        // key behind.
        QTest::newRow("empty tag") << QVariant(400) << QVariant() << QVariant("") << int(ImageType::primary)
                                   << base + "i1/Images/Primary?maxWidth=400&tag=";
        // With no property set, the URL ends at the image type, without even a question mark.
        QTest::newRow("none") << QVariant() << QVariant() << QVariant() << int(ImageType::backdrop)
                              << base + "i1/Images/Backdrop";
        QTest::newRow("quality only") << QVariant() << QVariant(100) << QVariant() << int(ImageType::logo)
                                      << base + "i1/Images/Logo?quality=100";
        // In the query a space becomes a plus sign, the reserved & and = become %26 and %3D, and é
        // becomes its two UTF-8 bytes, %C3%A9. An id in the path is escaped differently: there a
        // space becomes %20.
        QTest::newRow("form-encoded tag") << QVariant() << QVariant() << QVariant("a b&c=é") << int(ImageType::thumb)
                                          << base + "i1/Images/Thumb?tag=a+b%26c%3D%C3%A9";
        QTest::newRow("banner") << QVariant() << QVariant(100) << QVariant("t") << int(ImageType::banner)
                                << base + "i1/Images/Banner?quality=100&tag=t";
    }

    void queryKeysInOrder()
    {
        QFETCH(QVariant, maxWidth);
        QFETCH(QVariant, quality);
        QFETCH(QVariant, tag);
        QFETCH(int, type);
        QFETCH(QString, url);
        // The type travels through the table as an int and is cast back here, so a row must hold a
        // real ImageType value.
        const ImageProps props{.maxWidth = optionalInt(maxWidth),
                               .quality = optionalInt(quality),
                               .tag = tag.isValid() ? std::optional(tag.toString()) : std::nullopt,
                               .type = ImageType(type)};
        QCOMPARE(getImageUrl(server(), QStringLiteral("i1"), props), url);
    }

    void addressOfTheServer_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QVariant>("port");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("url");
        QTest::newRow("http default port") << "http" << "h" << QVariant(80) << "1" << "http://h/emby/Items/1/Images/Primary";
        QTest::newRow("https default port") << "https" << "h" << QVariant(443) << "1"
                                            << "https://h/emby/Items/1/Images/Primary";
        QTest::newRow("http on 443") << "http" << "h" << QVariant(443) << "1" << "http://h:443/emby/Items/1/Images/Primary";
        QTest::newRow("https on 80") << "https" << "h" << QVariant(80) << "1" << "https://h:80/emby/Items/1/Images/Primary";
        QTest::newRow("own port") << "http" << "192.168.1.5" << QVariant(8096) << "1"
                                  << "http://192.168.1.5:8096/emby/Items/1/Images/Primary";
        // An IPv6 host is given without brackets and gains them in the URL; otherwise its colons
        // could not be told from the one before the port.
        QTest::newRow("IPv6") << "http" << "::1" << QVariant(8096) << "1" << "http://[::1]:8096/emby/Items/1/Images/Primary";
        // An absent port reads the same as the default one: nothing follows the host.
        QTest::newRow("no port") << "http" << "h" << QVariant() << "1" << "http://h/emby/Items/1/Images/Primary";
        // An id stays one path segment: it cannot reach another path, a query or a fragment.
        QTest::newRow("id kept in its segment") << "http" << "h" << QVariant(80) << "../a b?x#y"
                                                << "http://h/emby/Items/..%2Fa%20b%3Fx%23y/Images/Primary";
    }

    void addressOfTheServer()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, host);
        QFETCH(QVariant, port);
        QFETCH(QString, id);
        QFETCH(QString, url);
        const auto s = server(scheme, host, port.isValid() ? std::optional(port.toInt()) : std::nullopt);
        // Empty braces pass default properties, which by the expected URLs mean the Primary type
        // and no query.
        QCOMPARE(getImageUrl(s, id, {}), url);
    }

    void kindsAndFallbacks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("url");
        // The expected result when no image can be found. Such a row must compare equal to an
        // empty string.
        const QString none;
        // Own, parent and series tags are all present here, so the row fixes the first step of the
        // order. The next two rows take away the winner in turn.
        QTest::newRow("primary: own wins")
            << "primary"
            << R"({"Id":"i","ImageTags":{"Primary":"own"},"ParentPrimaryImageTag":"pp","ParentId":"p","SeriesPrimaryImageTag":"sp","SeriesId":"s"})"
            << base + "i/Images/Primary?quality=100&tag=own";
        QTest::newRow("primary: parent") << "primary"
                                         << R"({"Id":"i","ParentPrimaryImageTag":"pp","ParentId":"p","SeriesPrimaryImageTag":"sp","SeriesId":"s"})"
                                         << base + "p/Images/Primary?quality=100&tag=pp";
        // ImageTags exists but has no Primary key, so the search must go on to the series and not
        // stop at the object.
        QTest::newRow("primary: series") << "primary"
                                         << R"({"Id":"i","ImageTags":{"Logo":"l"},"SeriesPrimaryImageTag":"sp","SeriesId":"s"})"
                                         << base + "s/Images/Primary?quality=100&tag=sp";
        // Presence decides, not content: an empty own tag still selects the item itself and gives
        // "tag=".
        QTest::newRow("primary: empty own tag counts") << "primary" << R"({"Id":"i","ImageTags":{"Primary":""}})"
                                                       << base + "i/Images/Primary?quality=100&tag=";
        QTest::newRow("primary: none") << "primary" << R"({"Id":"i"})" << none;
        // A parent tag is no use without ParentId, since the path needs the id of the item that
        // owns the image.
        QTest::newRow("primary: tag without its id") << "primary" << R"({"Id":"i","ParentPrimaryImageTag":"pp"})" << none;
        QTest::newRow("backdrop: own first")
            << "backdrop" << R"({"Id":"i","BackdropImageTags":["b1","b2"],"ParentBackdropImageTags":["pb"],"ParentBackdropItemId":"pbi"})"
            << base + "i/Images/Backdrop?quality=100&tag=b1";
        // Backdrop tags are lists, and the first entry is used. An empty own list counts as having
        // none, so the parent's pb1 is taken together with ParentBackdropItemId.
        QTest::newRow("backdrop: parent")
            << "backdrop" << R"({"Id":"i","BackdropImageTags":[],"ParentBackdropImageTags":["pb1","pb2"],"ParentBackdropItemId":"pbi"})"
            << base + "pbi/Images/Backdrop?quality=100&tag=pb1";
        QTest::newRow("backdrop: both empty")
            << "backdrop" << R"({"Id":"i","BackdropImageTags":[],"ParentBackdropImageTags":[],"ParentBackdropItemId":"pbi"})"
            << none;
        QTest::newRow("logo: own") << "logo" << R"({"Id":"i","ImageTags":{"Logo":"l"},"ParentLogoImageTag":"pl","ParentLogoItemId":"pli"})"
                                   << base + "i/Images/Logo?quality=100&tag=l";
        QTest::newRow("logo: parent") << "logo" << R"({"Id":"i","ParentLogoImageTag":"pl","ParentLogoItemId":"pli"})"
                                      << base + "pli/Images/Logo?quality=100&tag=pl";
        // Unlike the primary image and the thumb, the logo does not fall back to the series, even
        // when a series id and tag are at hand.
        QTest::newRow("logo: no series fallback") << "logo" << R"({"Id":"i","SeriesId":"s","SeriesPrimaryImageTag":"sp"})"
                                                  << none;
        QTest::newRow("thumb: own") << "thumb" << R"({"Id":"i","ImageTags":{"Thumb":"t"},"ParentThumbImageTag":"pt","ParentThumbItemId":"pti"})"
                                    << base + "i/Images/Thumb?quality=100&tag=t";
        // The parent comes before the series for thumbs too. The next row drops the parent and
        // reaches the series.
        QTest::newRow("thumb: parent") << "thumb"
                                       << R"({"Id":"i","ParentThumbImageTag":"pt","ParentThumbItemId":"pti","SeriesThumbImageTag":"st","SeriesId":"s"})"
                                       << base + "pti/Images/Thumb?quality=100&tag=pt";
        QTest::newRow("thumb: series") << "thumb" << R"({"Id":"i","SeriesThumbImageTag":"st","SeriesId":"s"})"
                                       << base + "s/Images/Thumb?quality=100&tag=st";
        QTest::newRow("banner: own") << "banner" << R"({"Id":"i","ImageTags":{"Banner":"bn"}})"
                                     << base + "i/Images/Banner?quality=100&tag=bn";
        QTest::newRow("banner: never falls back")
            << "banner" << R"({"Id":"i","ParentPrimaryImageTag":"x","ParentId":"p","ParentThumbImageTag":"t","ParentThumbItemId":"p"})"
            << none;
    }

    void kindsAndFallbacks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, item);
        QFETCH(QString, url);
        const EmbyItem e = EmbyItem::fromJson(kv::parse(item.toStdString()));
        // The item goes through the real JSON parser, so a row also checks that the field names
        // are read. The builder then yields the five URLs at once.
        const ImagesCustom images = ImagesCustom::builder(e, server());
        const QHash<QString, QString> built{{"primary", images.primary}, {"backdrop", images.backdrop},
                                            {"logo", images.logo},       {"thumb", images.thumb},
                                            {"banner", images.banner}};
        // The kind must be one of the five keys above. value() returns an empty string for an
        // unknown key, which would look like a row that expects no image.
        QCOMPARE(built.value(kind), url);

        // The single getters must agree with the builder for the whole item, not just for the kind
        // the row names, so a change to one path has to be made in the other.
        const QHash<QString, QString> direct{{"primary", getPrimaryImage(server(), e)}, {"backdrop", getBackdropImage(server(), e)},
                                             {"logo", getLogoImage(server(), e)},       {"thumb", getThumbImage(server(), e)},
                                             {"banner", getBannerImage(server(), e)}};
        QCOMPARE(direct, built);
    }

    void avatar()
    {
        // The avatar takes its id and tag from the server record, lies under Users and not Items,
        // and carries no quality parameter.
        QCOMPARE(getAvatarUrl(server()), QStringLiteral("https://emby.example:8920/emby/Users/u1/Images/Primary?tag=img"));
    }

    void widthSteps_data()
    {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("maxWidth");
        // Widths round up to the next of 400, 540, 1080 and 1920, so 401 gives 540 and 1081 gives
        // 1920. Zero and negative widths give 400, and anything above 1920 is kept as it is. The
        // pairs sit on both sides of each step.
        for (const auto &[width, maxWidth] : std::initializer_list<std::pair<qint64, qint64>>{
                 {-5, 400}, {0, 400}, {100, 400}, {400, 400}, {401, 540}, {540, 540}, {541, 1080},
                 {1080, 1080}, {1081, 1920}, {1500, 1920}, {1920, 1920}, {1921, 1921}, {2500, 2500}})
            QTest::addRow("%lld", width) << width << maxWidth;
    }

    void widthSteps()
    {
        QFETCH(qint64, width);
        QFETCH(qint64, maxWidth);
        const QString url = base + QStringLiteral("i/Images/Primary?quality=100&tag=t");
        // The width is appended with an ampersand, as the URL already has a query.
        QCOMPARE(formatImageUrl(url, width), url + QStringLiteral("&maxWidth=") + QString::number(maxWidth));
        // An empty URL must stay empty for any of the widths, so that a missing image does not
        // turn into a bare parameter.
        QCOMPARE(formatImageUrl(QString(), width), QString());
    }

    void viewsFormatThroughTheSingleton()
    {
        QQmlEngine engine;
        // kavul.core brings its layers' modules through its qmldir, found under this root.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // The document is inline, so its base URL is empty. Both properties are evaluated while
        // create() runs, hence no event loop is needed before reading them.
        component.setData("import QtQml\nimport kavul.core\n"
                          "QtObject { property string url: ImageUrl.format('http://h/emby/Items/i/Images/Primary?tag=t', 401);"
                          " property string none: ImageUrl.format('', 401) }",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        // create() returns null when the import or the source fails. The check stops the slot
        // before the object is used and prints the QML errors.
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("url").toString(), QStringLiteral("http://h/emby/Items/i/Images/Primary?tag=t&maxWidth=540"));
        QCOMPARE(object->property("none").toString(), QString());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(TestImageUrl)
#include "tst_image_url.moc"
