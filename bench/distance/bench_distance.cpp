// Screens on a distant server. The program starts as it does for a user (the real start-up,
// route table and views) against the fake Emby server, which holds every answer for the same
// time (150 ms by default, a server across the internet). A hand clicks the server's card on
// the server list; then a film's, a series' and an episode's card is tapped; for
// each page the time from the click to the answer of its last API request (images left out)
// is printed in round trips, with the requests one by one when asked. The server runs in a
// second process (the bench started again with --serve), as a real server would.
//
//   bench/bench_distance [runs=5] [delay ms=150] [--requests]
//
// run under a display (Xvfb) with the build's data folder beside the bench folder.
#include "accessible.h"
#include "fake_emby_server.h"
#include "hand.h"

#include "controllers/home_controller.h"
#include "components/cards/media_card_info.h"
#include "models/emby_item.h"

#include "app_root.h"

#include "i18n/translations.h"
#include "json/json.h"
#include "models/server.h"
#include "router/router.h"

#include <kavul/app_entry.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using kvtest::FakeResponse;

const QByteArray kUserPath = "/emby/Users/user-1";

kv::Json fixtureJson(const QString &name)
{
    return kv::parse(kvtest::FakeEmbyServer::fixture(name).toStdString());
}

QByteArray dumped(const kv::Json &json)
{
    return QByteArray::fromStdString(kv::dump(json));
}

QByteArray picture()
{
    QImage image(200, 300, QImage::Format_RGB32);
    image.fill(QColor(70, 110, 150));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

kv::Json seriesJson()
{
    return {{"Id", "s1"}, {"Name", "Night Shift"}, {"SeriesName", "Night Shift"}, {"Type", "Series"},
            {"ImageTags", {{"Primary", "t"}}}, {"UserData", {{"IsFavorite", false}, {"Played", false}}}};
}

// Two libraries: a film in one, a series in the other; an episode of the series to resume.
void serve(kvtest::FakeEmbyServer &fake)
{
    const FakeResponse none = FakeResponse::json(R"({"Items":[],"TotalRecordCount":0})");
    fake.setFallback(none);
    fake.on("GET", kUserPath + "/Views",
            FakeResponse::json(R"({"Items":[{"Id":"lib-films","Name":"Films","CollectionType":"movies",
                "Type":"CollectionFolder"},{"Id":"lib-shows","Name":"Shows","CollectionType":"tvshows",
                "Type":"CollectionFolder"}],"TotalRecordCount":2})"));
    kv::Json episode = fixtureJson(QStringLiteral("episode_detail.json"));
    fake.on("GET", kUserPath + "/Items/Resume",
            FakeResponse::json("{\"Items\":[" + dumped(episode) + "],\"TotalRecordCount\":1}"));
    const kv::Json film = fixtureJson(QStringLiteral("media.json"));
    const kv::Json series = seriesJson();
    fake.on("GET", kUserPath + "/Items/Latest", [film, series](const kvtest::RecordedRequest &request) {
        const QString parent = QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(QStringLiteral("ParentId"));
        return FakeResponse::json("[" + dumped(parent == u"lib-films" ? film : series) + "]");
    });
    fake.on("GET", kUserPath + "/Items/m1", FakeResponse::json(dumped(film)));
    fake.on("GET", kUserPath + "/Items/s1", FakeResponse::json(dumped(series)));
    fake.on("GET", kUserPath + "/Items/e2", FakeResponse::json(dumped(episode)));
    fake.on("GET", "/emby/Shows/s1/Seasons", FakeResponse::fixture(QStringLiteral("seasons.json")));
    fake.on("GET", "/emby/Shows/NextUp", FakeResponse::fixture(QStringLiteral("next_up.json")));
    fake.on("GET", "/emby/Shows/s1/Episodes", FakeResponse::fixture(QStringLiteral("episode_season.json")));
    fake.on("POST", "/emby/Items/*", FakeResponse::fixture(QStringLiteral("playback_info.json")));
    FakeResponse image;
    image.contentType = "image/png";
    image.body = picture();
    fake.on("GET", "/emby/Items/*", [image, none](const kvtest::RecordedRequest &request) {
        if (request.path().contains("/Images/"))
            return image;
        if (request.path().endsWith("/Similar"))
            return FakeResponse::fixture(QStringLiteral("similar.json"));
        return none;
    });
}

Server savedServer(quint16 port)
{
    Server s;
    s.id = QStringLiteral("srv1");
    s.name = QStringLiteral("Emby at home");
    s.remark = QStringLiteral("Living room");
    s.version = QStringLiteral("4.8.0.0");
    s.scheme = QStringLiteral("http");
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.username = QStringLiteral("alice");
    s.password = QStringLiteral("password");
    s.userId = QStringLiteral("user-1");
    s.token = QStringLiteral("token-1");
    s.serverKey = encodeServerRemark(s);
    return s;
}

// The steady clock, shared by the two processes.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The server runs in a process of its own, so that the program's work on its main thread does
// not hold the server's answers: it prints each request as it comes in and as it is answered.
int serveForever(int delayMs)
{
    kvtest::FakeEmbyServer fake;
    if (!fake.start())
        return 2;
    serve(fake);
    fake.setDelay(delayMs);
    QObject::connect(&fake, &kvtest::FakeEmbyServer::requestReceived, [](const kvtest::RecordedRequest &r) {
        std::printf("in %llu %lld %s %s\n", static_cast<unsigned long long>(r.serial), nowMs(), r.method.constData(),
                    r.path().constData());
        std::fflush(stdout);
    });
    QObject::connect(&fake, &kvtest::FakeEmbyServer::requestAnswered, [](const kvtest::RecordedRequest &r) {
        std::printf("out %llu %lld\n", static_cast<unsigned long long>(r.serial), nowMs());
        std::fflush(stdout);
    });
    std::printf("port %u\n", unsigned(fake.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

struct Request
{
    QByteArray method;
    QByteArray path;
    qint64 receivedAtMs{0};
    qint64 answeredAtMs{-1};
};

// The server process's requests as it reports them.
class ServerLog : public QObject
{
public:
    bool start(const QString &program, int delayMs)
    {
        connect(&m_process, &QProcess::readyReadStandardOutput, this, &ServerLog::read);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {QStringLiteral("--serve"), QString::number(delayMs)});
        return QTest::qWaitFor([this] { return m_port != 0; }, 10000);
    }
    ~ServerLog() override
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    quint16 port() const { return m_port; }
    const std::vector<Request> &requests() const { return m_requests; }
    void clear() { m_requests.clear(); m_index.clear(); }

private:
    void read()
    {
        while (m_process.canReadLine()) {
            const QList<QByteArray> f = m_process.readLine().trimmed().split(' ');
            if (f.value(0) == "port") {
                m_port = quint16(f.value(1).toUInt());
            } else if (f.value(0) == "in" && f.size() >= 5) {
                m_index[f[1]] = m_requests.size();
                m_requests.push_back({f[3], f[4], f[2].toLongLong(), -1});
            } else if (f.value(0) == "out" && f.size() >= 3) {
                if (auto it = m_index.constFind(f[1]); it != m_index.constEnd())
                    m_requests[size_t(*it)].answeredAtMs = f[2].toLongLong();
            }
        }
    }

    QProcess m_process;
    quint16 m_port{0};
    std::vector<Request> m_requests;
    QHash<QByteArray, qsizetype> m_index;
};

bool isApi(const Request &request)
{
    return !request.path.contains("/Images/");
}

// Every request answered, and none new, for `quietMs`.
bool settle(ServerLog &fake, int quietMs = 1000)
{
    QElapsedTimer clock;
    clock.start();
    size_t seen = size_t(-1);
    qint64 lastChange = 0;
    while (clock.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const auto &requests = fake.requests();
        qint64 lastAnswer = 0;
        bool pending = false;
        for (const auto &r : requests) {
            pending = pending || r.answeredAtMs < 0;
            lastAnswer = std::max(lastAnswer, r.answeredAtMs);
        }
        if (requests.size() != seen) {
            seen = requests.size();
            lastChange = nowMs();
        }
        const qint64 now = nowMs();
        if (!pending && now - lastChange >= quietMs && now - lastAnswer >= quietMs)
            return true;
    }
    return false;
}

// A card whose accessible name is `name`, else one whose name holds it.
QQuickItem *findCard(QQuickItem *root, const QString &name)
{
    QQuickItem *exact = nullptr;
    QQuickItem *holding = nullptr;
    kvtest::accessible_detail::walk(root, [&](QQuickItem *item) {
        const QString text = kvtest::accessibleName(item);
        if (!text.contains(name) || item->width() <= 0 || item->height() <= 0)
            return;
        if (!exact && text == name)
            exact = item;
        if (!holding)
            holding = item;
    });
    return exact ? exact : holding;
}

struct Page
{
    QString name;
    std::function<void()> tap;
    std::vector<double> trips;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// Taps and waits for the page's requests; the round trips from the tap to the last API
// answer, or -1 when the tap opened nothing.
double open(ServerLog &fake, const std::function<bool()> &tap, int delayMs, bool print)
{
    if (!settle(fake, 300))
        return -1;
    fake.clear();
    const qint64 tapped = nowMs();
    if (!tap())
        return -1;
    const qint64 tapReturned = nowMs();
    if (print)
        std::printf("    the tap's handling (route, controller, page) took %.2f\n", double(tapReturned - tapped) / delayMs);
    if (!settle(fake))
        return -1;
    qint64 last = tapped;
    for (const auto &r : fake.requests()) {
        if (!isApi(r))
            continue;
        last = std::max(last, r.answeredAtMs);
        if (print)
            std::printf("    %-6s %-60s sent %5.2f  answered %5.2f\n", r.method.constData(),
                        r.path.left(60).constData(), double(r.receivedAtMs - tapped) / delayMs,
                        double(r.answeredAtMs - tapped) / delayMs);
    }
    return double(last - tapped) / delayMs;
}

// A hand's click on the card whose accessible name is `name`.
bool clickCard(QQuickWindow *window, const QString &name)
{
    QQuickItem *target = nullptr;
    if (!QTest::qWaitFor([&] { return (target = findCard(window->contentItem(), name)) != nullptr; }, 10000)) {
        std::fprintf(stderr, "no card named \"%s\"\n", qPrintable(name));
        return false;
    }
    return kvtest::click(window, target);
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    if (given.value(0) == u"--serve") {
        QCoreApplication serverApplication(argc, argv);
        return serveForever(given.value(1).toInt());
    }
    QGuiApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool print = args.removeAll(QStringLiteral("--requests")) > 0;
    const int runs = args.value(0, QStringLiteral("5")).toInt();
    const int delayMs = args.value(1, QStringLiteral("150")).toInt();

    QDir::setCurrent(QCoreApplication::applicationDirPath() + QStringLiteral("/../data"));
    HomeController::setDefaultAssetsFolder(QDir::currentPath());
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("TMPDIR", home.path().toUtf8());

    ServerLog fake;
    if (!fake.start(QCoreApplication::applicationFilePath(), delayMs))
        return 2;
    const Server server = savedServer(fake.port());
    {
        kv::Json store = {{"servers", kv::Json::array({server.toJson()})},
                          {"selected", server.serverKey->toStdString()},
                          {"lang", "English"}};
        QFile file(home.path() + QStringLiteral("/Documents/pelto.gs"));
        if (!file.open(QIODevice::WriteOnly) || file.write(dumped(store)) < 0)
            return 2;
    }

    kvtest::activateAccessibility();
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1280, 720);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    bool ready = false;
    KavulAppContext context{};
    context.qml_engine = &engine;
    context.window = &window;
    context.engine_private = &ready;
    context.content_ready = [](KavulAppContext *c) { *static_cast<bool *>(c->engine_private) = true; };
    if (app::start(&context) != 0 || !QTest::qWaitFor([&] { return ready; }, 20000))
        return 2;
    kv::Translations::instance().setLocale(QStringLiteral("en_US"));
    auto &router = kv::Router::instance();

    std::printf("answers held %d ms; round trips from the click to the last API answer\n", delayMs);
    if (!settle(fake))
        return 2;
    if (print)
        std::printf("  home\n");
    const double homeTrips =
        open(fake, [&] { return clickCard(&window, QStringLiteral("Living room")); }, delayMs, print);
    if (homeTrips < 0) {
        std::fprintf(stderr, "the server card did not open the server home\n");
        return 2;
    }
    // The detail pages open as their cards' taps open them, with the items the server home
    // listed (its latest rows and its resume row).
    const EmbyItem film = EmbyItem::fromJson(fixtureJson(QStringLiteral("media.json")));
    const EmbyItem series = EmbyItem::fromJson(seriesJson());
    const EmbyItem episode = EmbyItem::fromJson(fixtureJson(QStringLiteral("episode_detail.json")));
    std::vector<Page> pages{{QStringLiteral("film"), [film] { mediacard::openPortrait(film); }, {}},
                            {QStringLiteral("series"), [series] { mediacard::openPortrait(series); }, {}},
                            {QStringLiteral("episode"), [episode] { mediacard::openLandscape(episode); }, {}}};
    for (int run = 0; run < runs; ++run) {
        for (Page &page : pages) {
            if (print)
                std::printf("  %s\n", qPrintable(page.name));
            const double trips = open(fake, [&] { page.tap(); return router.current() != nullptr; }, delayMs,
                                      print && run == 0);
            if (trips < 0) {
                std::fprintf(stderr, "the %s card did not open its page\n", qPrintable(page.name));
                return 2;
            }
            page.trips.push_back(trips);
            router.back();
            if (!settle(fake, 600))
                return 2;
        }
    }
    std::printf("%-8s %5.2f\n", "home", homeTrips);
    for (const Page &page : pages)
        std::printf("%-8s %5.2f  (median of %d, %.2f to %.2f)\n", qPrintable(page.name), median(page.trips), runs,
                    *std::min_element(page.trips.begin(), page.trips.end()),
                    *std::max_element(page.trips.begin(), page.trips.end()));
    router.offAllNamed(QStringLiteral("/home"));
    QTest::qWait(200);
    return 0;
}
