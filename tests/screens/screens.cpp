// Every route of the application in a real window, started as the program starts (the real
// start-up, route table, themes and image cache) against the fake Emby server, written to
// PNG files; and a check that each page's main controls (app bar, title, back button,
// primary buttons) have a size and lie inside the window, the back button where a click
// reaches it.
//
// It also checks the texts as drawn: no label of the chosen language is elided, and a label's
// drawn letters are its translation's, case included (the style draws button labels in
// capitals unless told otherwise).
//
//   kavul_screens <output folder> <light|dark> [English|Chinese] [names to take, a regular expression]
//
// Exits with 1 when a check fails (each failure on a line of its own), 2 when a page does not
// open. scripts/screenshots.sh runs it for both themes and both languages under Xvfb.
#include "../fixtures/hand.h"
#include "../modules/screencast/fake_renderer.h"
#include "../modules/screencast/fake_ssdp.h"
#include "fake_emby_server.h"

#include "controllers/home_controller.h"
#include "controllers/screencast_controller.h"
#include "dlna/control_point.h"

#include "app_root.h"
#include "generated/translations.h"
#include "i18n/translations.h"
#include "models/emby_item.h"
#include "models/playback.h"
#include "models/server.h"
#include "models/settings.h"
#include "overlay/overlays.h"
#include "router/router.h"
#include "service/prefs_service.h"
#include "registry/registry.h"

#include <kavul/app_entry.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The last part must equal the userId in savedServer(), since the program asks for its data under
// that user's path. If the two differ, the answers registered below are not found.
const QByteArray kUserPath = "/emby/Users/user-1";

// main() builds route arguments from the fixtures the fake server also answers with, such as
// media.json, so the object a page is handed and the one it loads agree.
kv::Json fixtureJson(const QString &name)
{
    return kv::parse(kvtest::FakeEmbyServer::fixture(name).toStdString());
}

// A poster-like picture for every image request, so cards show pictures rather than
// placeholders.
QByteArray picture(const QByteArray &path)
{
    // Keyed by path, so a picture asked for again is neither painted nor encoded a second time.
    // The cache lives as long as the program.
    static QHash<QByteArray, QByteArray> cache;
    if (auto it = cache.constFind(path); it != cache.constEnd())
        return *it;
    const uint hash = qHash(path);
    QImage image(300, 450, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 300, 450);
    // Two hues are drawn from one hash, like two digits to the base 360. A hash of 1000 gives 1000
    // % 360 = 280 for the top and (1000 / 360) % 360 = 2 for the bottom. Different paths thus
    // mostly get different pictures, while one path keeps its own.
    gradient.setColorAt(0, QColor::fromHsv(int(hash % 360), 120, 200));
    gradient.setColorAt(1, QColor::fromHsv(int((hash / 360) % 360), 160, 90));
    painter.fillRect(image.rect(), gradient);
    // The painter has to let go of the image before the image is encoded.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    cache.insert(path, png);
    return png;
}

// A short 4:3 clip made with ffmpeg, for the two players: its circle shows whether the
// picture keeps its shape in a 16:9 window.
QByteArray clip(const QString &dir)
{
    // The clip is written to `dir`, which is the temporary home in main(), and read back into
    // memory, so serving it later needs no file. It runs for 20 seconds, well beyond the roughly
    // three that showPlayerControls() waits.
    const QString path = dir + QStringLiteral("/clip.mkv");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=480x360:rate=25:duration=20"),
                  QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("5"), path});
    // waitForFinished() is also false when ffmpeg cannot be started, so a machine without it ends
    // up here. The empty result is served as an empty body, and the player pictures then fail for
    // want of colour.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers with the part of the clip that the Range header asks for, as a player needs for seeking.
// Of 1000 bytes, "bytes=200-" gets status 206, bytes 200 to 999 and "bytes 200-999/1000".
kvtest::FakeResponse ranged(const QByteArray &bytes, const kvtest::RecordedRequest &request)
{
    kvtest::FakeResponse response;
    response.contentType = "video/x-matroska";
    response.headers.append(std::pair<QByteArray, QByteArray>("Accept-Ranges", "bytes"));
    static const QRegularExpression form(QStringLiteral("bytes=(\\d+)-(\\d*)"));
    const auto match = form.match(QString::fromLatin1(request.header("range")));
    // Without a usable range the whole clip goes out with the response's default status. That
    // includes the suffix form "bytes=-500", which the pattern does not match. An empty clip must
    // leave here too, because size() - 1 below would be -1.
    if (!match.hasMatch() || bytes.isEmpty()) {
        response.body = bytes;
        return response;
    }
    const qint64 first = std::min<qint64>(match.captured(1).toLongLong(), bytes.size() - 1);
    qint64 last = match.captured(2).isEmpty() ? bytes.size() - 1 : match.captured(2).toLongLong();
    // An end beyond the clip is cut to its last byte: "bytes=900-5000" of 1000 bytes becomes 900
    // to 999.
    last = std::min<qint64>(last, bytes.size() - 1);
    response.status = 206;
    // Both ends of a range are inclusive, hence the + 1: "bytes=0-99" is 100 bytes.
    response.body = bytes.mid(first, last - first + 1);
    response.headers.append(std::pair<QByteArray, QByteArray>(
        "Content-Range",
        "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + QByteArray::number(bytes.size())));
    return response;
}

// Registers the answers for the whole run; unlike the test classes, this program sets them once
// and uses them for every picture. `video` is the clip that the players fetch.
void serve(kvtest::FakeEmbyServer &fake, const QByteArray &video)
{
    using kvtest::FakeResponse;
    const FakeResponse none = FakeResponse::json(R"({"Items":[],"TotalRecordCount":0})");
    fake.setFallback(none);
    fake.on("GET", kUserPath + "/Views", FakeResponse::fixture(QStringLiteral("views.json")));
    fake.on("GET", kUserPath + "/Items/Resume", FakeResponse::fixture(QStringLiteral("resume.json")));
    fake.on("GET", kUserPath + "/Items/Latest", FakeResponse::fixture(QStringLiteral("latest.json")));
    fake.on("GET", kUserPath + "/Items", FakeResponse::fixture(QStringLiteral("items.json")));
    fake.on("GET", kUserPath + "/Items/m1", FakeResponse::fixture(QStringLiteral("media.json")));
    fake.on("GET", kUserPath + "/Items/e2", FakeResponse::fixture(QStringLiteral("episode_detail.json")));
    fake.on("GET", kUserPath + "/Items/p1", FakeResponse::fixture(QStringLiteral("person.json")));
    fake.on("GET", "/emby/Shows/NextUp", FakeResponse::fixture(QStringLiteral("next_up.json")));
    fake.on("GET", "/emby/Shows/*", FakeResponse::fixture(QStringLiteral("episodes.json")));
    fake.on("GET", "/emby/Genres", FakeResponse::fixture(QStringLiteral("genres.json")));
    fake.on("GET", "/emby/Persons", FakeResponse::fixture(QStringLiteral("persons.json")));
    fake.on("POST", "/emby/Items/*", [](const kvtest::RecordedRequest &) {
        return FakeResponse::fixture(QStringLiteral("playback_info.json"));
    });
    // Image requests come first and get a painted PNG named after their path; then the similar
    // items; then the empty list for whatever remains. /emby/Items/m1/Images/Primary is a picture,
    // /emby/Items/m1/Similar is similar.json.
    fake.on("GET", "/emby/Items/*", [none](const kvtest::RecordedRequest &request) {
        const QByteArray path = request.path();
        if (path.contains("/Images/")) {
            FakeResponse image;
            image.contentType = "image/png";
            image.body = picture(path);
            return image;
        }
        if (path.endsWith("/Similar"))
            return FakeResponse::fixture(QStringLiteral("similar.json"));
        return none;
    });
    // The path is registered in both spellings, so a stream address with either one reaches the
    // clip. The handlers keep a copy of the byte array, which Qt shares and does not duplicate.
    fake.on("GET", "/emby/videos/*", [video](const kvtest::RecordedRequest &request) { return ranged(video, request); });
    fake.on("GET", "/emby/Videos/*", [video](const kvtest::RecordedRequest &request) { return ranged(video, request); });
    fake.on("POST", "/emby/Sessions/*", FakeResponse::empty(204));
    fake.on("POST", kUserPath + "/*", FakeResponse::empty(204));
    fake.on("DELETE", kUserPath + "/*", FakeResponse::empty(204));
}

// The server as it stands after a login: it already has a user id and a token. The port is known
// only once the fake server runs, so main() calls this after start().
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
    // A second address on the loopback, so the detail pages' mirror choice has two entries.
    ServerMirror lan;
    lan.remark = QStringLiteral("Second address");
    lan.scheme = QStringLiteral("http");
    lan.host = QStringLiteral("127.0.0.2");
    lan.port = port;
    lan.isVisible = true;
    lan.isDefault = false;
    s.mirrors = std::vector<ServerMirror>{lan};
    // The key is made from the whole server, so it comes after the other fields. storeFile() reads
    // it without checking that it is set.
    s.serverKey = encodeServerRemark(s);
    return s;
}

// An extra entry that only fills the list. It has no user id and no token, and the hosts passed in
// end in .invalid, a name reserved never to resolve, so the entry cannot reach a real machine.
Server otherServer(const QString &remark, const QString &host, const QString &user)
{
    Server s;
    s.id = remark;
    s.name = remark;
    s.remark = remark;
    s.scheme = QStringLiteral("https");
    s.host = host;
    s.port = 8920;
    s.username = user;
    s.serverKey = encodeServerRemark(s);
    return s;
}

// The store a user has after adding three servers: the first on the fake server.
QByteArray storeFile(const Server &first, bool dark, const QString &lang)
{
    kv::Json servers = kv::Json::array();
    servers.push_back(first.toJson());
    servers.push_back(otherServer(QStringLiteral("Cabin"), QStringLiteral("cabin.example.invalid"),
                                  QStringLiteral("bob")).toJson());
    servers.push_back(otherServer(QStringLiteral("Office"), QStringLiteral("office.example.invalid"),
                                  QStringLiteral("carol")).toJson());
    // The selected entry is named by its key and not by its position. `first` must therefore have
    // its serverKey set, which savedServer() sees to.
    kv::Json store = {{"servers", servers}, {"selected", first.serverKey->toStdString()}, {"isDarkMode", dark},
                      {"lang", lang.toStdString()}};
    return QByteArray::fromStdString(kv::dump(store));
}

// One page to open. main() pushes the steps of a picture one above the other, so the earlier ones
// are the pages a user would have passed on the way.
struct Step
{
    QString route;
    QVariantMap parameters{};
    QVariantMap arguments{};
};

// One picture to take. main() opens the steps from the server list, runs the action, waits, checks
// that `shows` is up, saves the picture and then checks the controls, the popups and the texts. A
// new picture is a new entry in the list in main().
struct Shot
{
    QString file;     // PNG name without extension
    QList<Step> steps; // opened in order above the server list
    // False also for pictures in which a sheet, a menu or a dialog is open: it may cover the
    // button, and the check asks that a click can reach it.
    bool back{true};   // the page has a back button
    std::function<void(QQuickWindow *)> action{}; // then, before the picture
    // Waited after the action and before the picture, for loading and animations. Pages that fetch
    // a lot are given more.
    int settleMs{1200};
    // Without it, an action that fails to open its menu gives just a warning and a picture of the
    // bare page. With it, main() reports the failure.
    QString shows{}; // the object the action must have brought up, when it opens one
};

// Share of the picture's middle half that is coloured: the test clip is colour bars, so a
// player picture without its video comes out near 0.
double colouredShare(const QImage &image)
{
    // Every fourth pixel in each direction is enough. In a picture of 1280 x 720 the middle runs
    // from x 320 to 959 and from y 180 to 539, which makes 160 x 90 = 14400 samples.
    const QRect middle(image.width() / 4, image.height() / 4, image.width() / 2, image.height() / 2);
    int coloured = 0;
    int all = 0;
    for (int y = middle.top(); y <= middle.bottom(); y += 4) {
        for (int x = middle.left(); x <= middle.right(); x += 4) {
            const QRgb p = image.pixel(x, y);
            ++all;
            // The gap between the strongest and the weakest channel tells colour from grey. Black,
            // white and greys have a gap of 0, a red of (200, 40, 40) has 160.
            if (qMax(qMax(qRed(p), qGreen(p)), qBlue(p)) - qMin(qMin(qRed(p), qGreen(p)), qBlue(p)) > 60)
                ++coloured;
        }
    }
    // A picture without pixels takes no samples and counts as colourless, which also avoids a
    // division by zero.
    return all ? double(coloured) / all : 0.0;
}

// All visual descendants, depth first: an item comes before its children, and siblings keep their
// order. The searches below that stop at the first match depend on this order. Null gives an empty
// list.
QList<QQuickItem *> itemsIn(QQuickItem *from)
{
    QList<QQuickItem *> out;
    if (!from)
        return out;
    for (QQuickItem *child : from->childItems()) {
        out << child;
        out << itemsIn(child);
    }
    return out;
}

// Tells whether the item can be scrolled. Scrolled content may rightly lie outside the window, so
// checkControls() does not test the place of buttons in it. The page itself is not looked at, only
// what lies between.
bool insideFlickable(QQuickItem *item, QQuickItem *page)
{
    for (QQuickItem *up = item->parentItem(); up && up != page; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable"))
            return true;
    }
    return false;
}

// isVisible() already takes hidden parents into account, but opacity() is the item's own. Where a
// faded parent matters, the caller has to climb the parents itself, as checkTexts() does.
bool shown(QQuickItem *item)
{
    return item && item->isVisible() && item->opacity() > 0.01;
}

// What is wrong with the page's main controls; empty when nothing is.
QStringList checkControls(QQuickWindow *window, QQuickItem *page, bool needsBack)
{
    QStringList problems;
    const QRectF area(QPointF(0, 0), QSizeF(window->size()));
    // Records at most one problem per control: no size, or else outside the window. The half pixel
    // of slack absorbs rounding, so a bar at y -0.3 passes and one at y -0.8 is reported.
    const auto place = [&](const QString &what, QQuickItem *item) {
        const QRectF box = item->mapRectToScene(kvtest::rectOf(item));
        if (item->width() < 1 || item->height() < 1)
            problems << QStringLiteral("%1 has no size (%2 x %3)").arg(what).arg(item->width()).arg(item->height());
        else if (!area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
            problems << QStringLiteral("%1 lies outside the window (%2,%3 %4 x %5)")
                            .arg(what)
                            .arg(box.x())
                            .arg(box.y())
                            .arg(box.width())
                            .arg(box.height());
    };

    const QList<QQuickItem *> all = itemsIn(page);
    // A page without a header property, or with none set, gives null here, and shown() answers
    // false for null. The fallbacks further down are skipped in the same way.
    auto *header = page->property("header").value<QQuickItem *>();
    if (shown(header))
        place(QStringLiteral("the app bar"), header);

    // The title is looked for by name in the whole page, and failing that, as the first label with
    // a text in the app bar. A page without either is not a problem; only a title that exists is
    // checked.
    QQuickItem *title = nullptr;
    for (QQuickItem *item : all) {
        const QString name = item->objectName();
        if (shown(item) && (name == u"title" || name == u"pageTitle" || name == u"playerTitle")) {
            title = item;
            break;
        }
    }
    if (!title && shown(header)) {
        for (QQuickItem *item : itemsIn(header)) {
            if (shown(item) && item->inherits("QQuickLabel") && !item->property("text").toString().isEmpty()) {
                title = item;
                break;
            }
        }
    }
    if (title)
        place(QStringLiteral("the title \"%1\"").arg(title->property("text").toString()), title);

    if (needsBack) {
        QQuickItem *back = nullptr;
        for (QQuickItem *item : all) {
            if (shown(item) && item->objectName() == u"backButton") {
                back = item;
                break;
            }
        }
        if (!back && shown(header)) {
            // The app bar's first button from the left.
            for (QQuickItem *item : itemsIn(header)) {
                // Compared by place in the scene and not by order of declaration, since the button
                // declared first need not be the leftmost.
                if (shown(item) && item->inherits("QQuickAbstractButton")
                    && (!back || item->mapToScene(QPointF()).x() < back->mapToScene(QPointF()).x()))
                    back = item;
            }
        }
        if (!back) {
            problems << QStringLiteral("no back button");
        } else {
            place(QStringLiteral("the back button"), back);
            // A button can have the right size and place and still lie under something else. The
            // reason comes back as text and is empty when a click gets through.
            const QString why = kvtest::whyUnreachable(window, back);
            if (!why.isEmpty())
                problems << QStringLiteral("the back button cannot be clicked: ") + why;
        }
    }

    // Highlighted buttons are the page's primary ones.
    for (QQuickItem *item : all) {
        if (shown(item) && item->inherits("QQuickButton") && item->property("highlighted").toBool()
            && !insideFlickable(item, page))
            place(QStringLiteral("the button \"%1\"").arg(item->property("text").toString()), item);
    }
    return problems;
}

// Every popup on the overlay must lie inside the window with a size.
QStringList checkPopups(QQuickWindow *window)
{
    QStringList problems;
    const QRectF area(QPointF(0, 0), QSizeF(window->size()));
    // Searches from the window's root, because popups are parented to the overlay and would not be
    // found below the page.
    for (QQuickItem *item : itemsIn(window->contentItem())) {
        if (!item->inherits("QQuickPopupItem") || !shown(item))
            continue;
        const QRectF box = item->mapRectToScene(kvtest::rectOf(item));
        // Less than 24 pixels of height is taken for a popup that has collapsed, even if it lies
        // inside the window.
        if (box.height() < 24 || !area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
            problems << QStringLiteral("the popup %1 lies at %2,%3 %4 x %5")
                            .arg(item->objectName())
                            .arg(box.x())
                            .arg(box.y())
                            .arg(box.width())
                            .arg(box.height());
    }
    return problems;
}

// The text as its font draws it.
QString drawn(const QString &text, QFont::Capitalization capitalization)
{
    // A text's capitals can come from its font and not from its `text` property, so the property
    // alone does not tell what a user sees. Small capitals count as capitals, since they are drawn
    // with the shapes of capital letters.
    switch (capitalization) {
    case QFont::AllUppercase:
    case QFont::SmallCaps:
        return text.toUpper();
    case QFont::AllLowercase:
        return text.toLower();
    case QFont::Capitalize: {
        QString out = text;
        // Raises the first letter of each word and leaves the others as they are: "add server"
        // becomes "Add Server", and "my TV" becomes "My TV".
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (i == 0 || out.at(i - 1).isSpace())
                out[i] = out.at(i).toUpper();
        }
        return out;
    }
    case QFont::MixedCase:
        break;
    }
    return text;
}

// What is wrong with the shown texts that are labels of the language in force (the values of
// its translation table): an elided label, or one drawn in other letters than its
// translation's. Texts from the server (titles, names) may be elided.
QStringList checkTexts(QQuickWindow *window, const QMultiHash<QString, QString> &labels)
{
    QStringList problems;
    const QRectF area(QPointF(0, 0), QSizeF(window->size()));
    for (QQuickItem *item : itemsIn(window->contentItem())) {
        if (!item->inherits("QQuickText") || !shown(item) || item->width() < 1)
            continue;
        // Text that is scrolled or moved wholly out of the window is not in the picture, so it is
        // not judged.
        if (!area.intersects(item->mapRectToScene(kvtest::rectOf(item))))
            continue;
        bool visibleAll = true;
        // Opacity applies to everything below an item without changing the children's own value. A
        // label in a faded-out bar therefore looks shown until its parents are examined too.
        for (QQuickItem *up = item; up; up = up->parentItem())
            visibleAll = visibleAll && up->opacity() > 0.01;
        if (!visibleAll)
            continue;
        const QString text = item->property("text").toString();
        // The lookup ignores case, so a label written in the wrong case is still recognised as
        // one. A text that matches no translation, such as a film title, is left alone.
        const auto label = labels.constFind(text.toCaseFolded());
        if (text.isEmpty() || label == labels.constEnd())
            continue;
        const auto capitalization = item->property("font").value<QFont>().capitalization();
        // With "Settings" in the table, a button whose font turns everything into capitals draws
        // "SETTINGS". The lookup for "settings" yields only "Settings", so the difference is
        // reported.
        const QString shownText = drawn(text, capitalization);
        // Two labels may differ in case only ("Logo" and "logo"): either is as written.
        if (!labels.values(text.toCaseFolded()).contains(shownText))
            problems << QStringLiteral("\"%1\" is drawn as \"%2\"").arg(*label, shownText);
        if (item->property("truncated").toBool())
            problems << QStringLiteral("\"%1\" is elided (%2 wide)").arg(*label).arg(item->width());
    }
    // The same label often stands in several rows, and one line about it is enough.
    problems.removeDuplicates();
    return problems;
}

// Hidden items of the same name are passed over, since a page may hold several and show one. Null
// when none is shown.
QQuickItem *find(QQuickItem *from, const QString &name)
{
    for (QQuickItem *item : itemsIn(from)) {
        if (item->objectName() == name && shown(item))
            return item;
    }
    return nullptr;
}

// Whether the item or popup of that name is up: a shown item, or an open popup (a menu)
// declared in a shown item.
bool isUp(QQuickWindow *window, const QString &name)
{
    if (find(window->contentItem(), name))
        return true;
    // A popup is a QObject and not an item, so itemsIn() cannot return it. It is looked for among
    // the direct QObject children of the shown items. Its `opened` turns true only after the
    // opening transition has ended.
    for (QQuickItem *item : itemsIn(window->contentItem())) {
        if (!shown(item))
            continue;
        for (QObject *child : item->children()) {
            if (child->objectName() == name && child->inherits("QQuickPopup") && child->property("opened").toBool())
                return true;
        }
    }
    return false;
}

// Clicks the first shown, enabled item of that name.
void clickNamed(QQuickWindow *window, const QString &name)
{
    // Gives the previous click's page or menu time to appear, so several calls can follow one
    // another.
    QTest::qWait(300);
    QQuickItem *item = nullptr;
    for (QQuickItem *candidate : itemsIn(window->contentItem())) {
        // The first shown item is kept for want of a better one, and an enabled one takes its
        // place. If the first "dropdown" on a page is disabled and the second is not, the second
        // is clicked.
        if (candidate->objectName() == name && shown(candidate) && (!item || (candidate->isEnabled() && !item->isEnabled())))
            item = candidate;
        if (item && item->isEnabled())
            break;
    }
    // A click that cannot be made only prints a warning, and the picture is still taken. Give the
    // picture a `shows` name if the click has to succeed.
    if (!item || !kvtest::reachable(window, item)) {
        qWarning().noquote() << "cannot click" << name << (item ? kvtest::whyUnreachable(window, item) : QString());
        return;
    }
    // Scene coordinates start at the window's top left corner, so they serve as window
    // coordinates.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, item->mapToScene(kvtest::centreOf(item)).toPoint());
}

// The players hide their bars while the mouse rests: once the video runs, a move shows them.
void showPlayerControls(QQuickWindow *window)
{
    // Two moves to different points make sure that the mouse really changes place, even if it
    // already rested on the first one. Both points lie inside the 1280 x 720 window. The wait in
    // between lets the first move be handled on its own.
    QTest::qWait(3000);
    QTest::mouseMove(window, QPoint(640, 300));
    QTest::qWait(50);
    QTest::mouseMove(window, QPoint(650, 310));
}

// Large-screen mode as a user turns it on: the server list's settings button, the switch of
// the large-screen row, back to the list.
void enterLargeScreen(QQuickWindow *window)
{
    // The row is a toggle, so this must run once only: a second run would turn the mode off again.
    // Nothing switches it back, which is why its picture comes after those of the normal mode. A
    // names pattern for a later large- picture has to match large-server-list as well.
    clickNamed(window, QStringLiteral("settingButton"));
    QTest::qWait(600);
    clickNamed(window, QStringLiteral("largeScreenRow"));
    QTest::qWait(300);
    clickNamed(window, QStringLiteral("backButton"));
    QTest::qWait(600);
}

// The detail page's cast button, once the page has loaded its item.
void openCastScreen(QQuickWindow *window)
{
    // The wait comes before the click because the button acts on the loaded item.
    QTest::qWait(1500);
    clickNamed(window, QStringLiteral("castscreenButton"));
}

// Finds the test renderer through the test SSDP responder on 127.0.0.1 (no multicast), so
// the cast screen opens on it as on the devices an earlier visit found.
bool findRenderer(casttest::FakeSsdp &ssdp, casttest::FakeRenderer &renderer)
{
    if (!renderer.start())
        return false;
    renderer.friendlyName = QStringLiteral("Living room TV");
    // The renderer's address is known only after start(), and the responder must have it before
    // the search begins.
    ssdp.locations = {renderer.location()};
    // Owned by the application object, which must therefore exist by now and which deletes the
    // searcher at the end.
    auto *searcher = new DlnaControlPoint(ssdp.options(200), QCoreApplication::instance());
    bool found = false;
    // The coroutine takes its pointers as parameters and not as captures. Parameters are copied
    // into the coroutine's frame, whereas captures live in the lambda object, a temporary that is
    // gone once this statement ends, possibly while the coroutine still waits in start().
    [](DlnaControlPoint *point, bool *found) -> QCoro::Task<> {
        DlnaDeviceManager *manager = co_await point->start();
        QObject::connect(manager, &DlnaDeviceManager::devicesChanged, manager, [found](const QList<Device> &devices) {
            // Fills the list that the cast screen starts from. `found` stays true once a device
            // has been seen, even if a later signal brings an empty list.
            ScreencastController::cacheDeviceList() = devices;
            *found = *found || !devices.isEmpty();
        });
    }(searcher, &found);
    // Runs the event loop while waiting, which the coroutine and the search need in order to get
    // on. After ten seconds without a device the program gives up.
    if (!QTest::qWaitFor([&] { return found; }, 10000))
        return false;
    searcher->stop();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The graphics interface and the controls style both have to be chosen before Qt Quick first
    // uses them, so they come ahead of everything else.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication application(argc, argv);
    if (argc < 3) {
        qCritical("usage: kavul_screens <output folder> <light|dark> [English|Chinese] [names]");
        return 2;
    }
    // The language may be left out, and then the third argument is already the names pattern. "out
    // dark home" takes the pictures matching "home" in Chinese; "out dark English home" takes them
    // in English.
    int nextArg = 3;
    QString lang = QStringLiteral("Chinese");
    if (argc > nextArg && (QByteArray(argv[nextArg]) == "English" || QByteArray(argv[nextArg]) == "Chinese"))
        lang = QString::fromLatin1(argv[nextArg++]);
    // Made absolute before the working directory changes below, or a relative output folder would
    // end up inside the data folder.
    const QString outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // The program finds its assets in its data folder, as the host starts it.
    QDir::setCurrent(QCoreApplication::applicationDirPath() + QStringLiteral("/../data"));
    // The icon picker reads its sets from there too (the program's folder is one level up).
    HomeController::setDefaultAssetsFolder(QDir::currentPath());
    const bool dark = QByteArray(argv[2]) == "dark";
    QDir().mkpath(outDir);

    // A fresh home for this run, deleted at the end. The variables are set before the program
    // starts, so it reads and writes its settings here and not in those of the person running it.
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("TMPDIR", home.path().toUtf8());

    kvtest::FakeEmbyServer fake;
    if (!fake.start())
        return 2;
    // The clip is made before the program starts, so the first player picture does not have to
    // wait for ffmpeg.
    serve(fake, clip(home.path()));
    const Server server = savedServer(fake.port());
    {
        // The block closes the file at its end, which writes out what is buffered. The program
        // reads this store when it starts, so the content must be on disk by then.
        QFile store(home.path() + QStringLiteral("/Documents/pelto.gs"));
        if (!store.open(QIODevice::WriteOnly) || store.write(storeFile(server, dark, lang)) < 0)
            return 2;
    }

    // Both stay alive until main() ends, since the cast pictures talk to this renderer long after
    // it was found.
    casttest::FakeSsdp ssdp;
    casttest::FakeRenderer renderer;
    if (!findRenderer(ssdp, renderer)) {
        qCritical("the test renderer was not found");
        return 2;
    }

    // Declared before the window, so it is destroyed after it: locals go in reverse order, and the
    // window's items still need their engine.
    QQmlEngine engine;
    QQuickWindow window;
    window.setTitle(QStringLiteral("kavul"));
    // The size is part of the checks: the mouse positions in showPlayerControls() and the 16:9
    // shape that the 4:3 clip is set against depend on it.
    window.resize(1280, 720);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    bool ready = false;
    KavulAppContext context{};
    context.qml_engine = &engine;
    context.window = &window;
    context.engine_private = &ready;
    // The callback has no captures, so it reaches the local `ready` through engine_private.
    // `ready` has to outlive the wait below.
    context.content_ready = [](KavulAppContext *c) { *static_cast<bool *>(c->engine_private) = true; };
    // start() returning 0 does not mean that the first page is there. The wait runs the event loop
    // until the program reports its content, for at most 20 seconds.
    if (app::start(&context) != 0 || !QTest::qWaitFor([&] { return ready; }, 20000))
        return 2;
    // The program starts in Chinese; the language setting switches it as a user's choice does.
    kv::Translations::instance().setLocale(lang == u"Chinese" ? QStringLiteral("zh_CN") : QStringLiteral("en_US"));

    const QVariant serverArg = QVariant::fromValue(server);
    // The objects that a user's clicks would hand from page to page are built here from fixtures,
    // because the pictures open their routes directly.
    const EmbyItem film = EmbyItem::fromJson(fixtureJson(QStringLiteral("media.json")));
    const EmbyItem episode = EmbyItem::fromJson(fixtureJson(QStringLiteral("episode_detail.json")));
    const kv::Json seasons = fixtureJson(QStringLiteral("seasons.json"));
    const EmbyItem season = EmbyItem::fromJson(seasons["Items"][0]);
    const PlaybackInfo playback = PlaybackInfo::fromJson(fixtureJson(QStringLiteral("playback_info.json")));
    SelectedMedia selected;
    selected.id = QStringLiteral("m1");
    selected.type = QStringLiteral("Movie");
    selected.title = QStringLiteral("The Long Road");
    selected.mediaSourceIndex = 0;
    selected.audioIndex = 0;
    selected.subtitleIndex = -1;
    ServerMirror site = ServerMirror::fromServer(server);

    // Pages of a server need this step first, since it alone carries the server. Opened without
    // it, they would have none to ask.
    const Step embyHome{QStringLiteral("/emby-home"), {}, {{QStringLiteral("server"), serverArg}}};
    const Step mine{QStringLiteral("/emby-mine")};
    const auto id = [](const QString &value) { return QVariantMap{{QStringLiteral("id"), value}}; };

    // Each entry gives, in this order, file name, steps, back button, action, settling time and
    // the object that must appear; what is left out keeps the default of Shot. The order of the
    // entries matters at the end, where the large-screen mode is switched on and stays on.
    QList<Shot> shots{
        {QStringLiteral("server-list"), {}, false},
        {QStringLiteral("save-server"), {{QStringLiteral("/save-server")}}},
        {QStringLiteral("select-icon"), {{QStringLiteral("/select-icon")}}},
        // The edit form as a user reaches it, with a bundled icon picked for the server.
        {QStringLiteral("save-server-picked-icon"), {}, true,
         [](QQuickWindow *w) {
             // Each click brings up what the next one looks for, so the order is fixed and every
             // step gets time to appear. Choosing the icon leads back to the form, which is why
             // saveServerView must be up at the end.
             for (const char *name : {"toggleShowTypeButton", "menuButton", "menuEdit", "selectIconButton", "iconCell1"}) {
                 clickNamed(w, QString::fromLatin1(name));
                 QTest::qWait(500);
             }
         },
         1000, QStringLiteral("saveServerView")},
        {QStringLiteral("setting"), {{QStringLiteral("/setting")}}},
        {QStringLiteral("server-setting"), {{QStringLiteral("/setting")}, {QStringLiteral("/server-setting")}}},
        {QStringLiteral("library-setting"), {{QStringLiteral("/setting")}, {QStringLiteral("/library-setting")}}},
        {QStringLiteral("player-setting"), {{QStringLiteral("/setting")}, {QStringLiteral("/player-setting")}}},
        {QStringLiteral("mpv-setting"), {{QStringLiteral("/setting")}, {QStringLiteral("/mpv-setting")}}},
        {QStringLiteral("subtitle-setting"),
         {{QStringLiteral("/setting")}, {QStringLiteral("/mpv-setting")}, {QStringLiteral("/subtitle-setting")}}},
        {QStringLiteral("sync-setting"), {{QStringLiteral("/setting")}, {QStringLiteral("/sync-setting")}}},
        {QStringLiteral("reset-setting"), {{QStringLiteral("/setting")}, {QStringLiteral("/reset-setting")}}},
        {QStringLiteral("about"), {{QStringLiteral("/setting")}, {QStringLiteral("/about")}}},
        {QStringLiteral("home"), {embyHome}, false, {}, 2500},
        {QStringLiteral("detail"),
         {embyHome, {QStringLiteral("/emby-media-detail/m1"), id(QStringLiteral("m1")), {{QStringLiteral("media"), QVariant::fromValue(film)}}}},
         true, {}, 2500},
        {QStringLiteral("detail-share-sheet"),
         {embyHome, {QStringLiteral("/emby-media-detail/m1"), id(QStringLiteral("m1")), {{QStringLiteral("media"), QVariant::fromValue(film)}}}},
         false, [](QQuickWindow *w) { QTest::qWait(1500); clickNamed(w, QStringLiteral("shareButton")); }, 1500},
        {QStringLiteral("detail-options-sheet"),
         {embyHome, {QStringLiteral("/emby-media-detail/m1"), id(QStringLiteral("m1")), {{QStringLiteral("media"), QVariant::fromValue(film)}}}},
         false, [](QQuickWindow *w) { QTest::qWait(1500); clickNamed(w, QStringLiteral("moreButton")); }, 1500},
        {QStringLiteral("screencast"),
         {embyHome, {QStringLiteral("/emby-media-detail/m1"), id(QStringLiteral("m1")), {{QStringLiteral("media"), QVariant::fromValue(film)}}}},
         true, openCastScreen, 1200, QStringLiteral("deviceCard_0")},
        {QStringLiteral("screencast-dialog"),
         {embyHome, {QStringLiteral("/emby-media-detail/m1"), id(QStringLiteral("m1")), {{QStringLiteral("media"), QVariant::fromValue(film)}}}},
         false, [](QQuickWindow *w) { openCastScreen(w); QTest::qWait(1000); clickNamed(w, QStringLiteral("deviceCard_0")); }, 1500,
         QStringLiteral("dlnaDialog")},
        {QStringLiteral("episode-detail"),
         {embyHome, {QStringLiteral("/emby-episode-detail"), id(QStringLiteral("e2")), {{QStringLiteral("media"), QVariant::fromValue(episode)}}}},
         true, {}, 2500},
        {QStringLiteral("season"),
         {embyHome, {QStringLiteral("/emby-season"), id(season.Id.value_or(QString())), {{QStringLiteral("media"), QVariant::fromValue(season)}}}},
         true, {}, 2000},
        {QStringLiteral("people-detail"),
         {embyHome, {QStringLiteral("/emby-people-detail"), id(QStringLiteral("p1")),
                     {{QStringLiteral("person"), QVariant::fromValue(film.People.empty() ? Person{} : film.People.front())}}}},
         true, {}, 2000},
        {QStringLiteral("library"),
         {embyHome, {QStringLiteral("/emby-library"), {{QStringLiteral("parentId"), QStringLiteral("lib-films")},
                                                        {QStringLiteral("title"), QStringLiteral("Films")},
                                                        {QStringLiteral("type"), QStringLiteral("Movie")}}}},
         true, {}, 2000},
        {QStringLiteral("library-item"),
         {embyHome, {QStringLiteral("/emby-library-item"), {{QStringLiteral("parentId"), QString()},
                                                             {QStringLiteral("genreIds"), QStringLiteral("12")},
                                                             {QStringLiteral("title"), QStringLiteral("Drama")},
                                                             {QStringLiteral("type"), QStringLiteral("Video")},
                                                             {QStringLiteral("filter"), QString()}}}},
         true, {}, 2000},
        {QStringLiteral("search"), {embyHome, {QStringLiteral("/emby-search")}}, false, {}, 1500},
        {QStringLiteral("favorite"), {embyHome, {QStringLiteral("/emby-favorite")}}, false, {}, 2000},
        {QStringLiteral("global-search"), {{QStringLiteral("/global-search")}}},
        {QStringLiteral("mine"), {embyHome, mine}, true, {}, 1500},
        {QStringLiteral("library-order"), {embyHome, mine, {QStringLiteral("/emby-library-setting")}}, true, {}, 1500},
        {QStringLiteral("change-password"), {embyHome, mine, {QStringLiteral("/emby-change-password")}}},
        {QStringLiteral("mirror"), {embyHome, mine, {QStringLiteral("/emby-mirror")}}},
        {QStringLiteral("player"),
         {embyHome, {QStringLiteral("/player"), {},
                     {{QStringLiteral("media"), QVariant::fromValue(selected)},
                      {QStringLiteral("playBackinfo"), QVariant::fromValue(playback)},
                      {QStringLiteral("site"), QVariant::fromValue(site)},
                      {QStringLiteral("playerSetting"), QVariant::fromValue(MpvSetting::defaults())}}}},
         true, showPlayerControls, 300},
        {QStringLiteral("fvp-player"),
         {embyHome, {QStringLiteral("/fvp-player"), {},
                     {{QStringLiteral("media"), QVariant::fromValue(selected)},
                      {QStringLiteral("playBackinfo"), QVariant::fromValue(playback)},
                      {QStringLiteral("site"), QVariant::fromValue(site)},
                      {QStringLiteral("playerSetting"), QVariant::fromValue(PlaySetting::defaults())}}}},
         true, showPlayerControls, 300},
        // The dropdowns and menus the pages open, each as a click opens it.
        {QStringLiteral("server-list-row-menu"), {}, false,
         [](QQuickWindow *w) { clickNamed(w, QStringLiteral("toggleShowTypeButton")); clickNamed(w, QStringLiteral("menuButton")); },
         800, QStringLiteral("serverMenu")},
        {QStringLiteral("library-setting-dropdown"), {{QStringLiteral("/setting")}, {QStringLiteral("/library-setting")}},
         false, [](QQuickWindow *w) { clickNamed(w, QStringLiteral("dropdown")); }, 800},
        {QStringLiteral("detail-mirror-dropdown"),
         {embyHome, {QStringLiteral("/emby-media-detail/m1"), id(QStringLiteral("m1")), {{QStringLiteral("media"), QVariant::fromValue(film)}}}},
         false, [](QQuickWindow *w) { QTest::qWait(1500); clickNamed(w, QStringLiteral("dropdown")); }, 800},
        {QStringLiteral("library-sort-menu"),
         {embyHome, {QStringLiteral("/emby-library"), {{QStringLiteral("parentId"), QStringLiteral("lib-films")},
                                                        {QStringLiteral("title"), QStringLiteral("Films")},
                                                        {QStringLiteral("type"), QStringLiteral("Movie")}}}},
         false, [](QQuickWindow *w) { QTest::qWait(1500); clickNamed(w, QStringLiteral("sortButton")); }, 800},
        {QStringLiteral("mirror-row-menu"), {embyHome, mine, {QStringLiteral("/emby-mirror")}}, false,
         [](QQuickWindow *w) { clickNamed(w, QStringLiteral("menuButton")); }, 800, QStringLiteral("rowMenu")},
        {QStringLiteral("player-fit-menu"),
         {embyHome, {QStringLiteral("/player"), {},
                     {{QStringLiteral("media"), QVariant::fromValue(selected)},
                      {QStringLiteral("playBackinfo"), QVariant::fromValue(playback)},
                      {QStringLiteral("site"), QVariant::fromValue(site)},
                      {QStringLiteral("playerSetting"), QVariant::fromValue(MpvSetting::defaults())}}}},
         false, [](QQuickWindow *w) { showPlayerControls(w); clickNamed(w, QStringLiteral("boxfitButton")); }, 500,
         QStringLiteral("fitMenu")},
        // Large-screen mode, turned on through its setting by the first of these and kept
        // for the rest.
        {QStringLiteral("large-server-list"), {}, false, enterLargeScreen, 800, QStringLiteral("largeScreen")},
        {QStringLiteral("large-server-list-menu-sheet"), {}, false,
         [](QQuickWindow *w) { QTest::qWait(300); clickNamed(w, QStringLiteral("settingsButton")); }, 1000,
         QStringLiteral("homeMenuSheet")},
        {QStringLiteral("large-setting"), {{QStringLiteral("/setting")}}},
        {QStringLiteral("large-player-setting"), {{QStringLiteral("/setting")}, {QStringLiteral("/player-setting")}}},
        {QStringLiteral("large-detail-options-sheet"),
         {embyHome, {QStringLiteral("/emby-media-detail/m1"), id(QStringLiteral("m1")), {{QStringLiteral("media"), QVariant::fromValue(film)}}}},
         false, [](QQuickWindow *w) { QTest::qWait(1500); clickNamed(w, QStringLiteral("moreButton")); }, 1500,
         QStringLiteral("mediaSettingDialog")},
    };

    auto &router = kv::Router::instance();
    QStringList problems;
    // Part of every file name, so runs for different themes and languages can share a folder: the
    // picture "home" becomes home-dark-en.png or home-light-zh.png.
    const QString theme = (dark ? QStringLiteral("dark") : QStringLiteral("light"))
                          + (lang == u"English" ? QStringLiteral("-en") : QStringLiteral("-zh"));
    // The last argument picks the pictures to take by their names (a regular expression).
    const QRegularExpression only(argc > nextArg ? QString::fromLocal8Bit(argv[nextArg]) : QStringLiteral("."));
    // The labels of the language in force, by their case-folded text.
    QMultiHash<QString, QString> labels;
    {
        // The locale was set above, so this is the table the pages draw from. Translations with an
        // '@' are left out, and checkTexts() therefore does not judge texts by them.
        const auto tables = AppTranslation::translations();
        const auto table = tables.value(kv::Translations::instance().locale());
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            if (!it.value().contains(QLatin1Char('@')))
                labels.insert(it.value().toCaseFolded(), it.value());
        }
        // With no labels, checkTexts() would recognise nothing and pass every page, so an empty
        // table stops the run.
        if (labels.isEmpty()) {
            qCritical("no translation table for the locale %s", qPrintable(kv::Translations::instance().locale()));
            return 2;
        }
    }
    for (const Shot &shot : shots) {
        // The pattern may match anywhere in the name: "setting" also takes server-setting and
        // large-setting, while "^setting$" takes just the one. Without a pattern, "." matches
        // every name.
        if (!only.match(shot.file).hasMatch())
            continue;
        // Back to the server list with nothing above it, so a picture does not depend on the pages
        // of the one before.
        router.offAllNamed(QStringLiteral("/home"));
        QTest::qWait(300);
        bool opened = true;
        for (const Step &step : shot.steps) {
            // After a step has failed, the && keeps the later ones from being opened on top of the
            // wrong page.
            opened = opened && router.toNamed(step.route, step.parameters, step.arguments);
            QTest::qWait(400);
        }
        if (!opened || !router.current() || !router.current()->page()) {
            problems << QStringLiteral("%1 (%2): the page did not open").arg(shot.file, theme);
            // A page that did not open is noted and the run goes on, so one failure does not cost
            // the other pictures.
            continue;
        }
        if (shot.action)
            shot.action(&window);
        // The action may have opened a page of its own.
        kv::Route *route = router.current();
        // The action's effects and the page's loading settle here, ahead of all checks. The route
        // was read after the action, so the controls checked are those of the page now on top.
        QTest::qWait(shot.settleMs);
        if (!shot.shows.isEmpty() && !isUp(&window, shot.shows))
            problems << QStringLiteral("%1 (%2): %3 did not open").arg(shot.file, theme, shot.shows);
        // Finishes any layout still pending, so the picture and the rectangles read afterwards
        // agree.
        QQuickTest::qWaitForPolish(&window);
        const QImage image = window.grabWindow();
        const QString file = outDir + QLatin1Char('/') + shot.file + QLatin1Char('-') + theme + QStringLiteral(".png");
        // The video is judged only if the picture could be saved, and only for the two plain
        // player pictures. At least 0.3 of the samples must be coloured; a player without its
        // video comes out near 0.
        if (image.isNull() || !image.save(file))
            problems << QStringLiteral("%1 (%2): no picture").arg(shot.file, theme);
        else if ((shot.file == u"player" || shot.file == u"fvp-player") && colouredShare(image) < 0.3)
            problems << QStringLiteral("%1 (%2): the video does not show").arg(shot.file, theme);
        for (const QString &problem :
             checkControls(&window, route->page(), shot.back) + checkPopups(&window) + checkTexts(&window, labels))
            problems << QStringLiteral("%1 (%2): %3").arg(shot.file, theme, problem);
        // Sheets, dialogs and snackbars lie above the pages, so they would otherwise cover the
        // next picture. Several may be stacked, hence the loops, which close one at a time until
        // none is left.
        kv::Overlays::instance().dismissSnackbar();
        while (kv::Overlays::instance().bottomSheetOpen())
            kv::Overlays::instance().closeBottomSheet();
        while (kv::Overlays::instance().dialogOpen())
            kv::Overlays::instance().closeDialog();
    }
    // Leaves the last page while the engine, the window and the fake server still exist, and gives
    // it a moment to shut down.
    router.offAllNamed(QStringLiteral("/home"));
    QTest::qWait(300);

    // Problems are gathered over the whole run and printed together at the end, each with its
    // picture's name and theme.
    for (const QString &problem : problems)
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(problem));
    std::fprintf(stderr, "pictures of the %s theme in %s\n", qPrintable(theme), qPrintable(outDir));
    return problems.isEmpty() ? 0 : 1;
}
