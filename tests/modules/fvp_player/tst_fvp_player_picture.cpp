// The second player's picture as the user sees it, on an X display with OpenGL: colour bars
// tagged with their matrix, range and transfer, measured in a grab of the window against
// ffmpeg's own RGB decoding of the same clip.
#include "fvp_test_support.h"
#include "../player/xvfb_display.h"
#include "view_test_support.h"
#include "screen_test.h"

#include "bindings/fvp_player_binding.h"
#include "controllers/fvp_player_controller.h"
#include "router/page_controller.h"
#include "theme/theme.h"

#include <QImage>
#include <QProcess>
#include <QQuickItem>

namespace {

// Encodes one clip per tag set, keeps a reference frame of each and serves the clips from a fake
// Emby server to a player page in a real window. initTestCase does the slow work once: encoding,
// decoding, stubbing the server, then opening the window. Each data row of barColours carries only
// an id, which picks the clip, the media to play and the stored reference. The row opens a player
// page, waits until nothing covers the picture, and compares seven points of a grab with the same
// relative points of the reference. cleanup then takes the page off the router before the next
// row.
constexpr int kWait = 30000;
// Each bar of the grab within this much of ffmpeg's, per channel.
constexpr int kTolerance = 12;

struct Clip
{
    // Also the file name, the media id, part of the stream's path and the key of the reference, so
    // it must be unique and fit in a URL.
    const char *id;
    QSize size;
    // ffmpeg's names of the tags: matrix, transfer, primaries, range.
    const char *matrix;
    const char *transfer;
    const char *primaries;
    // "tv" puts black at luma 16 and white at 235, "pc" uses 0 to 255.
    const char *range;
};

// The two 1080p clips differ only in range, so a player that ignores that tag treats both alike.
const Clip kClips[] = {
    {"sd601", QSize(720, 576), "smpte170m", "smpte170m", "smpte170m", "tv"},
    {"hd709", QSize(1920, 1080), "bt709", "bt709", "bt709", "tv"},
    {"hd709full", QSize(1920, 1080), "bt709", "bt709", "bt709", "pc"},
    {"uhd2020", QSize(3840, 2160), "bt2020nc", "bt2020-10", "bt2020", "tv"},
};

// The result points into kClips and stays valid for the whole run; it is null for an unknown id.
const Clip *clipNamed(const QString &id)
{
    for (const Clip &clip : kClips) {
        if (id == QLatin1String(clip.id))
            return &clip;
    }
    return nullptr;
}

// SMPTE colour bars, 10 s at 2 frames a second, H.264 with the clip's tags in the stream and
// in the container.
bool makeBars(const QString &path, const Clip &clip)
{
    // setparams labels the frames and converts no pixel, so the tags alone decide which RGB the
    // samples stand for. It follows format=yuv420p in the chain so that the labels go on the
    // frames the encoder receives.
    const QString tags = QStringLiteral("setparams=colorspace=%1:color_trc=%2:color_primaries=%3:range=%4")
                             .arg(QLatin1String(clip.matrix), QLatin1String(clip.transfer),
                                  QLatin1String(clip.primaries), QLatin1String(clip.range));
    // The low quantiser, 4, keeps the encoded colours close to the generated ones, leaving the
    // tolerance for the player's own conversion and scaling.
    return playertest::runFfmpeg(
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"),
         QStringLiteral("smptebars=size=%1x%2:rate=2:duration=10").arg(clip.size.width()).arg(clip.size.height()),
         QStringLiteral("-vf"), QStringLiteral("format=yuv420p,") + tags, QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-qp"), QStringLiteral("4"),
         QStringLiteral("-colorspace"), QLatin1String(clip.matrix), QStringLiteral("-color_trc"),
         QLatin1String(clip.transfer), QStringLiteral("-color_primaries"), QLatin1String(clip.primaries),
         QStringLiteral("-color_range"), QLatin1String(clip.range), path});
}

// ffmpeg's RGB of the clip's first frame, read with the matrix and range the clip is
// tagged with.
QImage ffmpegFrame(const QString &path, QSize size)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-frames:v"),
                  QStringLiteral("1"), QStringLiteral("-vf"),
                  QStringLiteral("scale=in_color_matrix=auto:in_range=auto:out_range=pc,format=rgb24"),
                  QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")});
    // A missing ffmpeg, a run over 60 s and a failed decode all give a null image, which the
    // caller checks.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    // The image below reads the buffer by size alone, so a short or long output must be refused
    // first. A 3840x2160 frame has to be exactly 24,883,200 bytes.
    if (bytes.size() != qsizetype(size.width()) * size.height() * 3)
        return {};
    // This constructor borrows the buffer, which dies with `bytes` on return, hence the deep copy.
    // The stride is given because ffmpeg packs its rows, while QImage would otherwise expect them
    // padded to four bytes.
    return QImage(reinterpret_cast<const uchar *>(bytes.constData()), size.width(), size.height(), size.width() * 3,
                  QImage::Format_RGB888)
        .copy();
}

// The mean colour of the square of half-side `r` around `at` in `image`.
QColor meanAround(const QImage &image, QPoint at, int r)
{
    // The square holds (2r + 1) squared pixels, 49 for r = 3, and must lie wholly inside the
    // image.
    qint64 red = 0, green = 0, blue = 0, n = 0;
    for (int y = at.y() - r; y <= at.y() + r; ++y) {
        for (int x = at.x() - r; x <= at.x() + r; ++x) {
            const QRgb p = image.pixel(x, y);
            red += qRed(p), green += qGreen(p), blue += qBlue(p), ++n;
        }
    }
    return QColor(int(red / n), int(green / n), int(blue / n));
}

QString text(const QColor &c)
{
    return QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Playback information of clip `id`: one source that streams it.
QByteArray infoOf(const QByteArray &id)
{
    return "{\"MediaSources\":[{\"Id\":\"src-" + id + "\",\"Container\":\"mkv\",\"Name\":\"bars\","
           "\"DirectStreamUrl\":\"/Videos/" + id + "/stream.mkv?Static=true\",\"Path\":\"/m/bars.mkv\","
           "\"MediaStreams\":[{\"Type\":\"Video\",\"Codec\":\"h264\"}]}],\"PlaySessionId\":\"session-" + id + "\"}";
}

} // namespace

class TestFvpPlayerPicture : public kvtest::ScreenTest
{
    Q_OBJECT

    QTemporaryDir m_media;
    // Filled once in initTestCase, keyed by Clip::id, at the clip's full size.
    QHash<QString, QImage> m_reference;

    // Null while no such item is on screen, which lets the waits below poll it.
    QQuickItem *shown(const QString &name) const { return ui.onScreenItems(name).value(0); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        QVERIFY(startScreens());
        const Server server = playertest::serverAt(m_emby.host(), m_emby.port());
        playertest::storeServer(m_prefs, server);
        kv::Registry::instance().put(new PlayAPI)->setBaseURL(server);
        for (const Clip &clip : kClips) {
            const QString path = m_media.path() + QLatin1Char('/') + QLatin1String(clip.id) + QStringLiteral(".mkv");
            QVERIFY2(makeBars(path, clip), clip.id);
            const QImage frame = ffmpegFrame(path, clip.size);
            QVERIFY2(!frame.isNull(), clip.id);
            m_reference.insert(QLatin1String(clip.id), frame);
            playertest::serveVideo(m_emby, "/emby/Videos/" + QByteArray(clip.id) + "/stream.mkv", path);
        }
        // "/emby/Items/" is 12 characters long. In "/emby/Items/sd601/PlaybackInfo" the suffix
        // starts at 17, so mid(12, 5) gives "sd601".
        m_emby.on("POST", "/emby/Items/*", [](const kvtest::RecordedRequest &request) {
            const QByteArray path = request.path();
            return kvtest::FakeResponse::json(infoOf(path.mid(12, path.indexOf("/PlaybackInfo") - 12)));
        });
        m_emby.on("POST", "/emby/Sessions/*", kvtest::FakeResponse::empty(204));
        router.setRoutes({kvtest::stubRoute(QStringLiteral("/home"), kv::Transition::None),
                          {QStringLiteral("/fvp-player"), std::make_shared<FvpPlayerBinding>(),
                           kvtest::modulePage(QStringLiteral("fvp_player"), QStringLiteral("fvp_player_view.qml")),
                           kv::Transition::None, {}}});
        kv::Theme::instance().setCurrent(m_prefs->originTheme());
        // The window is 16:9 like the HD and UHD clips, but the SD clip is 720x576, or 5:4. The
        // test therefore measures from the video item's rectangle, not from the window's.
        QVERIFY(openScreens(QSize(960, 540)));
    }

    void cleanupTestCase()
    {
        router.reset();
        ui.close();
    }

    void cleanup()
    {
        // Leaves the bottom page in place, so each row starts from the same stack with a new
        // player, even after a failed row.
        while (router.depth() > 1)
            router.back();
    }

    void barColours_data()
    {
        // The ids must match those in kClips, or the row stops at its null check.
        QTest::addColumn<QString>("id");
        QTest::newRow("SD, BT.601") << QStringLiteral("sd601");
        QTest::newRow("1080p, BT.709") << QStringLiteral("hd709");
        QTest::newRow("1080p, BT.709, full range") << QStringLiteral("hd709full");
        QTest::newRow("2160p, BT.2020") << QStringLiteral("uhd2020");
    }

    // The seven bars of the top two thirds, each where the fit puts it in the window, in the
    // colour ffmpeg decodes from the clip's tags.
    void barColours()
    {
        QFETCH(QString, id);
        const Clip *clip = clipNamed(id);
        QVERIFY(clip);
        SelectedMedia media;
        media.id = id;
        media.type = QStringLiteral("Movie");
        PlaySetting setting = PlaySetting::defaults();
        setting.enableSkipOpening = false;
        // No playback information is passed along; the stub for /emby/Items/ answers the request
        // for it.
        QVERIFY(router.toNamed(QStringLiteral("fvp-player"), {},
                               {{QStringLiteral("media"), QVariant::fromValue(media)},
                                {QStringLiteral("playerSetting"), QVariant::fromValue(setting)}}));
        auto *c = kv::findPageController<FvpPlayerController>(*router.current());
        QVERIFY(c);
        // initialized() is tested first, so the engine is not touched before the player is ready.
        QTRY_VERIFY_WITH_TIMEOUT(c->initialized() && c->engineController()->isPlaying(), kWait);
        // H.264 codes whole 16-pixel blocks, so 1080 lines are stored as 1088 and cropped; this
        // also checks that the crop is applied.
        QCOMPARE(QSize(int(c->videoWidth()), int(c->videoHeight())), clip->size);
        // With the mouse still the bars and their shades fade out.
        QQuickItem *bars = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((bars = shown(QStringLiteral("bars"))) && bars->opacity() == 0.0, 15000);
        QQuickItem *video = nullptr;
        // The rectangle below is read only once, so the item must have been laid out by then.
        QTRY_VERIFY_WITH_TIMEOUT((video = shown(QStringLiteral("videoOutput"))) && video->width() > 100, kWait);

        // value() returns a temporary, which the const reference keeps alive to the end of the
        // function.
        const QImage &reference = m_reference.value(id);
        const QRectF box = video->mapRectToScene(QRectF(0, 0, video->width(), video->height()));
        // Scene coordinates are logical pixels and the grab is in device pixels, so points are
        // scaled by this ratio.
        const qreal ratio = ui.window()->devicePixelRatio();
        const auto measure = [&](const QImage &shot, QStringList *faults) {
            // Emptied on every attempt, so a failure reports the last grab only.
            faults->clear();
            for (int bar = 0; bar < 7; ++bar) {
                // The centre of a bar, halfway down the top two thirds. For bar 0 of a 1080p clip
                // filling the window at ratio 1, fx is 0.0714: the point is (69, 180) in the grab
                // and (137, 360) in the reference.
                const double fx = (bar + 0.5) / 7.0, fy = 1.0 / 3.0;
                const QPoint inShot = (QPointF(box.left() + box.width() * fx, box.top() + box.height() * fy) * ratio).toPoint();
                const QColor seen = meanAround(shot, inShot, 3);
                // The radius grows with the clip, 3 at 720 wide, 9 at 1920 and 19 at 3840, so a
                // similar share of the bar is averaged.
                const QColor wanted = meanAround(reference, QPoint(int(reference.width() * fx), int(reference.height() * fy)),
                                                 reference.width() / 200);
                // One channel is enough to fail a bar: a difference of 12 passes, 13 does not.
                if (std::abs(seen.red() - wanted.red()) > kTolerance || std::abs(seen.green() - wanted.green()) > kTolerance
                    || std::abs(seen.blue() - wanted.blue()) > kTolerance)
                    *faults << QStringLiteral("bar %1: %2, ffmpeg %3").arg(bar + 1).arg(text(seen), text(wanted));
            }
            return faults->isEmpty();
        };
        // The first frames may still be on their way to the window.
        QStringList faults;
        QTRY_VERIFY2_WITH_TIMEOUT(measure(ui.window()->grabWindow().convertToFormat(QImage::Format_RGB32), &faults),
                                  qPrintable(faults.join(QStringLiteral("; "))), 10000);
    }
};

KAVUL_PLAYER_TEST_MAIN(TestFvpPlayerPicture)
#include "tst_fvp_player_picture.moc"
