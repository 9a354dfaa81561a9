// NetworkImgLayer and PBadge headless, with images from a local HTTP server through the
// image disk cache; the bundled pictures and icon font.
#include "view_fixture.h"

#include "components/images/image_cache.h"
#include "components/images/rounded_image.h"
#include "fake_emby_server.h"
#include "util/cache_util.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

using comptest::ViewFixture;

namespace {

// The buffer writes into the local array, so the encoded picture is in `bytes` as soon as save()
// returns.
QByteArray pngBytes(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers with a red 64 x 32 picture that a cache may reuse for a day. A non-zero `delayMs` holds
// the answer back, which gives a test time to look at the loading state or to let a second element
// ask meanwhile.
kvtest::FakeResponse png(int delayMs = 0)
{
    kvtest::FakeResponse response;
    response.contentType = "image/png";
    response.body = pngBytes(QSize(64, 32), Qt::red);
    response.headers = {{"Cache-Control", "public, max-age=86400"}};
    response.delayMs = delayMs;
    return response;
}

// Goes down into subfolders, so the count does not depend on how the cache arranges its entries. A
// folder that does not exist counts as 0.
int filesIn(const QString &dir)
{
    int count = 0;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

} // namespace

class TestNetworkImage : public QObject
{
    Q_OBJECT

    kvtest::FakeEmbyServer m_server;
    // One folder for the whole run: a fixture opened later finds what an earlier one stored, which
    // the disk cache tests build on.
    QTemporaryDir m_cache;

    // Decoded images stay in memory by address and pixel size for the whole process: a test
    // that must reach the disk cache shows the address at a size not decoded before.
    std::unique_ptr<ViewFixture> open(const QString &url, const QString &type = {}, int width = 200)
    {
        // The cache has to be on the engine before any QML asks for an image. ViewFixture runs
        // this callback in its constructor, ahead of load().
        const QString dir = m_cache.path();
        auto fixture = std::make_unique<ViewFixture>([dir](QQmlEngine *engine) { installImageCache(engine, dir); });
        // load() returns true only once the window is exposed and active, so callers can check
        // visibility right away. On failure they get a null pointer and must verify it before
        // using it.
        if (!fixture->load(comptest::qmlFile(QStringLiteral("network_images.qml")),
                           {{"url", url}, {"type", type}, {"layerWidth", width}}))
            return nullptr;
        return fixture;
    }

    // A null item counts as not shown. isVisible() is the effective visibility, so an item inside
    // a hidden parent is not shown either.
    static bool shown(QQuickItem *item) { return item && item->isVisible(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_cache.isValid());
        QVERIFY(m_server.start());
    }

    // Each test asks for addresses of its own, so no decoded image of another test answers.
    void init()
    {
        // Lets request counts start from zero in each test. Files in m_cache stay, so an address
        // used by an earlier test could still be answered from the disk.
        m_server.clearRequests();
    }

    void emptyUrlShowsIconBoxWithoutRequest_data()
    {
        QTest::addColumn<QString>("type");
        // Holds the name of a property of the QML root, not the character itself; the test reads
        // the expected glyph through that name.
        QTest::addColumn<QString>("glyph");
        QTest::newRow("film") << QString() << "movieGlyph";
        QTest::newRow("people") << "people" << "personGlyph";
    }

    void emptyUrlShowsIconBoxWithoutRequest()
    {
        QFETCH(QString, type);
        QFETCH(QString, glyph);
        auto f = open(QString(), type);
        QVERIFY(f);
        QVERIFY(shown(f->find(QStringLiteral("errorBox"))));
        QVERIFY(!shown(f->find(QStringLiteral("placeholder"))));
        QCOMPARE(f->find(QStringLiteral("errorIcon"))->property("text").toString(), f->root()->property(qPrintable(glyph)).toString());
        QCOMPARE(f->find(QStringLiteral("errorIcon"))->property("size").toReal(), 50.0);
        // Gives a request sent by mistake time to reach the server; without the wait the empty
        // list would prove little.
        QTest::qWait(100);
        QVERIFY(m_server.requests().isEmpty());
    }

    void failingUrlShowsErrorBoxAfterAttempt()
    {
        auto missing = kvtest::FakeResponse::empty(404);
        // The loading state is checked right after open(), so the 404 must not arrive before those
        // checks have run.
        missing.delayMs = 300;
        m_server.on("GET", "/img/missing", missing);
        auto f = open(m_server.baseUrl() + QStringLiteral("/img/missing"));
        QVERIFY(f);
        // Loading: the placeholder, logo half as wide as the box (200 x 300).
        QVERIFY(shown(f->find(QStringLiteral("placeholder"))));
        QVERIFY(!shown(f->find(QStringLiteral("errorBox"))));
        QQuickItem *logo = f->find(QStringLiteral("placeholderLogo"));
        QCOMPARE(logo->width(), 100.0);
        QCOMPARE(logo->height(), 100.0);
        QTRY_VERIFY(shown(f->find(QStringLiteral("errorBox"))));
        QVERIFY(!shown(f->find(QStringLiteral("placeholder"))));
        // Waiting for the error box and then counting shows that the failure came from one real
        // attempt, not from a refusal to ask and not from repeated tries.
        QCOMPARE(m_server.requestsTo("/img/missing").size(), 1);
    }

    void unreadableImageShowsErrorBox()
    {
        kvtest::FakeResponse junk;
        junk.contentType = "image/png";
        // The type says PNG but the body cannot be decoded, so the error box has to come from
        // decoding, not from an error status as with /img/missing.
        junk.body = "not an image";
        m_server.on("GET", "/img/junk", junk);
        auto f = open(m_server.baseUrl() + QStringLiteral("/img/junk"));
        QVERIFY(f);
        QTRY_VERIFY(shown(f->find(QStringLiteral("errorBox"))));
    }

    void loadsThroughDiskCacheWithoutOurHeaders()
    {
        // Registered by path alone. The address below adds a query, which the recorded target must
        // show in full and in the same order.
        m_server.on("GET", "/emby/Items/i1/Images/Primary", png(100));
        const QString url = m_server.baseUrl() + QStringLiteral("/emby/Items/i1/Images/Primary?quality=100&tag=t1&maxWidth=400");
        {
            // The inner block destroys this fixture, view and engine included, before the second
            // one opens, so the two share nothing but the process and the cache folder.
            auto f = open(url);
            QVERIFY(f);
            auto *image = f->find<RoundedImage>(QStringLiteral("image"));
            QTRY_COMPARE(image->status(), RoundedImage::Ready);
            QTRY_VERIFY(!shown(f->find(QStringLiteral("placeholder"))));
            QVERIFY(!shown(f->find(QStringLiteral("errorBox"))));
            // Status, placeholder and opacity need not change at the same moment, so the picture's
            // full opacity is waited for, not read once.
            QTRY_COMPARE(image->opacity(), 1.0);
        }
        QCOMPARE(m_server.requests().size(), 1);
        const kvtest::RecordedRequest request = m_server.requests().first();
        QCOMPARE(request.target, QByteArray("/emby/Items/i1/Images/Primary?quality=100&tag=t1&maxWidth=400"));
        // The picture request must carry no sign-in or client header. The header's name is the
        // failure message, so a failing run tells which one was sent.
        for (const char *header : {"x-emby-token", "x-emby-authorization", "x-emby-client", "authorization", "cookie"})
            QVERIFY2(!request.hasHeader(header), header);
        QVERIFY(!request.header("user-agent").contains("kavul"));
        QVERIFY(filesIn(m_cache.path()) > 0);

        // A new engine, nothing in memory at this size: the same address comes from the disk.
        auto again = open(url, {}, 201);
        QVERIFY(again);
        QTRY_COMPARE(again->find<RoundedImage>(QStringLiteral("image"))->status(), RoundedImage::Ready);
        // Still the single request of the first fixture: the second load reached Ready without
        // asking the server.
        QCOMPARE(m_server.requests().size(), 1);
    }

    // An answer past the image cap is dropped early and leaves nothing in the cache folder.
    void oversizedImageIsNotCached_data()
    {
        // With an announced length the size can be judged from the header; without one, only by
        // counting the bytes as they arrive. The two rows cover both ways.
        QTest::addColumn<bool>("announced");
        QTest::newRow("length announced") << true;
        QTest::newRow("no length") << false;
    }
    void oversizedImageIsNotCached()
    {
        QFETCH(bool, announced);
        // A folder of its own, so the total taken at the end belongs to this one answer.
        QTemporaryDir cache;
        QVERIFY(cache.isValid());
        kvtest::FakeResponse huge = png();
        // 300 shifted left by 20 is 314,572,800 bytes. The headers from png() would allow a day of
        // caching, so it is the size, not the headers, that has to keep the answer out.
        huge.generatedBytes = 300LL << 20;
        huge.announceLength = announced;
        m_server.on("GET", "/img/huge", huge);
        ImageNetworkAccessManager manager(cache.path());
        QByteArray bytes;
        QString error;
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        // Asks the download code directly, without QML, because the test needs the bytes and the
        // error text. `done` is set last, so once the wait below sees it the other two are filled
        // in.
        ImageDownloads::instance().fetch(&manager, QUrl(m_server.baseUrl() + QStringLiteral("/img/huge")), true,
                                         [&](const QByteArray &b, const QString &e) {
                                             bytes = b;
                                             error = e;
                                             done = true;
                                         });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(bytes.isEmpty());
        QVERIFY(!error.isEmpty());
        // The wait above allows 10 s, so a drop that takes between 5 and 10 s fails here with its
        // measured time and not as a plain timeout.
        QVERIFY2(clock.elapsed() < 5000, QByteArray::number(clock.elapsed()));
        // Adds up sizes, not files: small files are tolerated, and the check fails once the total
        // reaches the image cap.
        qint64 cached = 0;
        QDirIterator it(cache.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            cached += QFileInfo(it.next()).size();
        QVERIFY2(cached < ImageNetworkAccessManager::maxImageBytes, QByteArray::number(cached));
    }

    // Elements that show one address share one download; an element in a hidden group asks
    // for nothing until it is shown; a new size is decoded again from the same bytes; a new
    // address is one more request.
    void oneDownloadPerAddress()
    {
        // The 300 ms delay keeps the first download running while the second element asks, so the
        // two must share a download in progress and not merely a stored answer.
        m_server.on("GET", "/img/shared", png(300));
        m_server.on("GET", "/img/other", png(0));
        const QString dir = m_cache.path();
        ViewFixture f([dir](QQmlEngine *engine) { installImageCache(engine, dir); });
        QVERIFY(f.load(comptest::qmlFile(QStringLiteral("shared_images.qml")),
                       {{"url", m_server.baseUrl() + QStringLiteral("/img/shared")}}));
        // Several layers contain an item named "image", so the search starts at the named layer;
        // from the root it would stop at the first match.
        auto imageOf = [&f](const char *layer) {
            return ViewFixture::findIn<RoundedImage>(f.find(QString::fromLatin1(layer)), QStringLiteral("image"));
        };
        QTRY_COMPARE(imageOf("first")->status(), RoundedImage::Ready);
        QTRY_COMPARE(imageOf("second")->status(), RoundedImage::Ready);
        // Null, not Loading: the element in the hidden group has not begun to load, although the
        // same address is already decoded for the others.
        QCOMPARE(imageOf("third")->status(), RoundedImage::Null);
        QTest::qWait(100);
        QCOMPARE(m_server.requestsTo("/img/shared").size(), 1);

        f.root()->setProperty("groupShown", true);
        QTRY_COMPARE(imageOf("third")->status(), RoundedImage::Ready);
        // A wider box calls for a new decoding size. The picture must be Ready again after the
        // wait, with the request count still at 1.
        f.find(QStringLiteral("first"))->setWidth(260);
        QTest::qWait(100);
        QCOMPARE(imageOf("first")->status(), RoundedImage::Ready);
        QCOMPARE(m_server.requestsTo("/img/shared").size(), 1);

        // Sets the source on the image item itself, so the layer around it and the other elements
        // keep the shared address.
        imageOf("second")->setSource(QUrl(m_server.baseUrl() + QStringLiteral("/img/other")));
        QTRY_COMPARE(imageOf("second")->status(), RoundedImage::Ready);
        QTest::qWait(100);
        QCOMPARE(m_server.requestsTo("/img/other").size(), 1);
        QCOMPARE(m_server.requestsTo("/img/shared").size(), 1);
    }

    // A cached answer is used while the server's cache headers keep it fresh; one that says
    // it must be asked again is asked again.
    void diskCacheFollowsCacheHeaders_data()
    {
        QTest::addColumn<QByteArray>("cacheControl");
        // Total requests after both rounds: 1 when the second round is answered from the disk, 2
        // when it has to ask again.
        QTest::addColumn<int>("requests");
        QTest::newRow("fresh for a day") << QByteArray("public, max-age=86400") << 1;
        QTest::newRow("no-cache") << QByteArray("no-cache") << 2;
    }

    void diskCacheFollowsCacheHeaders()
    {
        QFETCH(QByteArray, cacheControl);
        QFETCH(int, requests);
        kvtest::FakeResponse response = png();
        // Last-Modified gives the cache a date to ask the server about, so an answer marked
        // no-cache can be stored and checked again.
        response.headers = {{"Cache-Control", cacheControl}, {"Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT"}};
        // The hash of the header value gives each row its own path; otherwise the answer stored by
        // the first row could serve the second.
        const QByteArray path = "/img/headers-" + QByteArray::number(qHash(cacheControl));
        m_server.on("GET", path, response);
        const QString url = m_server.baseUrl() + QString::fromLatin1(path);
        for (int round = 0; round < 2; ++round) {
            // A size of its own each round: nothing in memory, only the disk cache can answer.
            auto f = open(url, {}, 200 + round);
            QVERIFY(f);
            QTRY_COMPARE(f->find<RoundedImage>(QStringLiteral("image"))->status(), RoundedImage::Ready);
        }
        QCOMPARE(m_server.requestsTo(path).size(), requests);
    }

    void defaultCacheFolderIsTheOneTheCacheHelpersUse()
    {
        QQmlEngine engine;
        installImageCache(&engine);
        // The factory base class is not a QObject, so qobject_cast cannot be used here. The result
        // is null if the engine holds a factory of another type.
        auto *factory = dynamic_cast<ImageCacheFactory *>(engine.networkAccessManagerFactory());
        QVERIFY(factory);
        QCOMPARE(factory->cacheDir(), imageCacheDir());
        QVERIFY(isImageCacheFolder(factory->cacheDir()));
    }

    void badgesHugTheirEdges()
    {
        auto f = open(QString());
        QVERIFY(f);
        QQuickItem *primary = f->find(QStringLiteral("primaryBadge"));
        // The expected positions take a box 300 wide and 200 high with a 6 pixel margin. A primary
        // badge 40 wide would sit at x = 300 - 40 - 6 = 254, a gray one 20 high at y = 200 - 20 -
        // 6 = 174.
        QCOMPARE(primary->x(), 300 - primary->width() - 6);
        QCOMPARE(primary->y(), 6.0);
        QQuickItem *gray = f->find(QStringLiteral("grayBadge"));
        QCOMPARE(gray->x(), 6.0);
        QCOMPARE(gray->y(), 200 - gray->height() - 6);
        QCOMPARE(gray->property("color").value<QColor>(), QColor::fromRgbF(0, 0, 0, 0.4));
        QCOMPARE(gray->findChild<QQuickItem *>(QStringLiteral("label"))->property("color").value<QColor>(), QColor(Qt::white));
        QCOMPARE(primary->property("radius").toReal(), 8.0);
    }

    void bundledPicturesAndGlyphs()
    {
        // SVG support comes from a Qt plugin. Checking it first names a missing plugin directly,
        // where the logo below would merely fail to become ready.
        QVERIFY(QImageReader::supportedImageFormats().contains("svg"));
        // The bundled icon font is added to the font list, or says why not.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("icon font")));
        // Opened after the warning check is set, so a warning given while the QML loads fails the
        // test too.
        auto f = open(QString());
        QVERIFY(f);
        QTRY_COMPARE(f->find(QStringLiteral("bundledLogo"))->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(f->root()->property("fontFamily").toString(), QStringLiteral("Material Icons"));
        // A matching family name does not prove that the icon can be drawn, so the character is
        // looked up in the font itself and then compared with the one the QML uses.
        QVERIFY(QFontMetricsF(QFont(QStringLiteral("Material Icons"))).inFontUcs4(0xe02c));
        QCOMPARE(f->root()->property("movieGlyph").toString(), QString(QChar(0xe02c)));
    }
};

QTEST_MAIN(TestNetworkImage)
#include "tst_network_image.moc"
