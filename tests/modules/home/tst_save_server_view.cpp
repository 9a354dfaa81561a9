/*
 * Drives the save-server form with key and pointer events in a window, then checks what the form
 * shows, what the controller holds and which requests reach the fake Emby server. One controller,
 * made once in initTestCase(), serves all the tests, so its saved servers and its choice of add or
 * edit outlive a single page. init() puts it back to the add form, each test opens its own page,
 * and cleanup() closes it. A test that goes through openEditing() ends with forgetServers(),
 * because init() does not clear the saved list.
 */
#include "home_test_support.h"

#include "screen_test.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>

using namespace hometest;

namespace {

QString focusedField(QQuickWindow *window)
{
    // The active item is the TextField inside a field, or a button itself.
    for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem()) {
        const QString name = item->objectName();
        if (name.endsWith(u"Field") || name.endsWith(u"Button"))
            return name;
    }
    return QStringLiteral("<none>");
}

// Sends one half of a keystroke, so a test can press without releasing or mark the press as an
// auto-repeat. The default `at` is evaluated at the call, so passing it on names the test's line
// and not this wrapper.
bool sendKey(QQuickWindow *window, QEvent::Type type, int key, bool autoRepeat = false,
             const std::source_location at = std::source_location::current())
{
    return kvtest::keyEvent(window, type, key, autoRepeat, at);
}

bool typeText(QQuickWindow *window, const QString &text, const std::source_location at = std::source_location::current())
{
    return kvtest::typeText(window, text, at);
}

} // namespace

// Qt Test runs what stands under `private slots`. The helpers stay under plain `private`, or they
// would be run as tests too.
class TestSaveServerView : public kvtest::ScreenTest
{
    Q_OBJECT

private:
    // Owns the client; the controller gets only the raw pointer, so this must stay alive as long
    // as the controller is used.
    std::unique_ptr<ServerAPI> m_api;
    HomeController *m_controller{nullptr};

    // Searches below the current page, so it works only after open().
    QQuickItem *item(const QString &name) const
    {
        return ui.page()->findChild<QQuickItem *>(name);
    }

    QQuickItem *input(const QString &field) const
    {
        return item(field)->findChild<QQuickItem *>(QStringLiteral("input"));
    }

    QString errorText(const QString &field) const
    {
        return item(field)->findChild<QQuickItem *>(QStringLiteral("error"))->property("text").toString();
    }

    // The form on the router in the product's root view, in the active window.
    void open()
    {
        QVERIFY(openScreens(QSize(480, 720)));
        QVERIFY(ui.activate());
        QVERIFY(router.toNamed(QStringLiteral("/save-server")));
        // Waits for the page as well as the route name, since item() looks things up under
        // ui.page().
        QTRY_VERIFY(router.currentRouteName() == u"/save-server" && ui.page());
    }

    // The form opened to edit `s`, the one saved server.
    void openEditing(const Server &s)
    {
        // The controller is set up before the page opens. Index 0 is `s`, the only entry in the
        // list set just before.
        runTask(m_controller->saveServer({s}));
        m_controller->setFilterServers({s});
        m_controller->jumpServer(0);
        open();
    }
    void forgetServers()
    {
        runTask(m_controller->saveServer({}));
        m_controller->setFilterServers({});
    }

    void clickSubmit()
    {
        kvtest::click(ui.window(), item(QStringLiteral("submitButton")));
    }

private slots:
    // The route's lambda reads m_controller when it is called, not when the routes are set, so the
    // routes can be registered before the controller exists.
    void initTestCase()
    {
        QVERIFY(startScreens());
        m_api = std::make_unique<ServerAPI>();
        m_api->onInit();
        // The form gets the test's controller as its route's binding would give it.
        router.setRoutes({kvtest::stubRoute(QStringLiteral("/home")),
                          kvtest::givenController(QStringLiteral("/save-server"),
                                                  kvtest::modulePage(QStringLiteral("home"), QStringLiteral("save_server_view.qml")),
                                                  [this] { return m_controller; })});
        HomeController::Options options;
        options.assetsFolder = sourceDir();
        m_controller = kv::Registry::instance().put(new HomeController(m_prefs, m_api.get(), options));
        runTask(m_controller->load());
    }

    void init()
    {
        // Repeated for each test because submitDisabledWhileLoadingThenSnackbar() puts a 401
        // answer on the sign-in path.
        serveSignIn(m_emby);
        m_emby.setSilent(false);
        // Index -1 selects the add form; 0 and up would edit a server.
        m_controller->jumpServer(-1);
    }

    void cleanup() { closeScreens(); }

    void addFormFocusMoves()
    {
        open();
        QCOMPARE(item(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Add server"));
        QVERIFY(!item(QStringLiteral("logoField"))->isVisible());
        QVERIFY(!item(QStringLiteral("selectIconButton"))->isVisible());
        QCOMPARE(focusedField(ui.window()), QStringLiteral("remarkField"));

        // The sixth Down wraps from Submit back to the first field. The hidden logo field and icon
        // button are not stops.
        const QStringList order{"urlField", "usernameField", "passwordField", "eyeButton", "submitButton", "remarkField"};
        for (const QString &expected : order) {
            // The release is sent too, to show that it does not move the focus: if it did, the
            // first round would end on usernameField instead of urlField.
            sendKey(ui.window(), QEvent::KeyPress, Qt::Key_Down);
            sendKey(ui.window(), QEvent::KeyRelease, Qt::Key_Down);
            QCOMPARE(focusedField(ui.window()), expected);
        }
        // Up from the first field wraps to Submit. Had the repeat below counted as well, the focus
        // would go on to eyeButton.
        sendKey(ui.window(), QEvent::KeyPress, Qt::Key_Up);
        QCOMPARE(focusedField(ui.window()), QStringLiteral("submitButton"));
        // Repeats and releases do not move the focus.
        sendKey(ui.window(), QEvent::KeyPress, Qt::Key_Up, true);
        sendKey(ui.window(), QEvent::KeyRelease, Qt::Key_Up);
        QCOMPARE(focusedField(ui.window()), QStringLiteral("submitButton"));

        // Enter moves from a field to the next; from the password to Submit.
        QVERIFY(kvtest::click(ui.window(), input(QStringLiteral("urlField"))));
        kvtest::key(ui.window(), Qt::Key_Return);
        QCOMPARE(focusedField(ui.window()), QStringLiteral("usernameField"));
        // Enter skips the eye button, while Down stops at it.
        QVERIFY(kvtest::click(ui.window(), input(QStringLiteral("passwordField"))));
        kvtest::key(ui.window(), Qt::Key_Return);
        QCOMPARE(focusedField(ui.window()), QStringLiteral("submitButton"));
    }

    void editFormShowsLogoAndFlag()
    {
        Server s = server(QStringLiteral("Den"), QStringLiteral("127.0.0.1"), QStringLiteral("alice"), m_emby.port());
        s.logo = QStringLiteral("http://logo.example/x.png");
        openEditing(s);
        QCOMPARE(item(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Update server"));
        QVERIFY(item(QStringLiteral("logoField"))->isVisible());
        QVERIFY(item(QStringLiteral("selectIconButton"))->isVisible());
        QCOMPARE(input(QStringLiteral("logoField"))->property("text").toString(), QStringLiteral("http://logo.example/x.png"));
        QCOMPARE(input(QStringLiteral("urlField"))->property("text").toString(), m_emby.baseUrl());

        // With the logo shown, Down from the remark goes to logoField; in the add form it goes to
        // urlField.
        sendKey(ui.window(), QEvent::KeyPress, Qt::Key_Down);
        QCOMPARE(focusedField(ui.window()), QStringLiteral("logoField"));

        // The eye shows and hides the password.
        QQuickItem *password = input(QStringLiteral("passwordField"));
        QCOMPARE(password->property("echoMode").toInt(), 2); // TextInput.Password
        QVERIFY(kvtest::click(ui.window(), item(QStringLiteral("eyeButton"))));
        QVERIFY(m_controller->passwordVisible());
        QCOMPARE(password->property("echoMode").toInt(), 0); // TextInput.Normal
        // A new opening hides it again.
        m_controller->jumpServer(0);
        // The page was not reopened: jumpServer() alone resets the flag, and the same field
        // follows.
        QCOMPARE(password->property("echoMode").toInt(), 2);
        forgetServers();
    }

    // Every field keeps its label above it while it holds text, so the edit form does not
    // show bare values; the labels lie on screen.
    void labelsStayAboveFilledFields()
    {
        Server s = server(QStringLiteral("Den"), QStringLiteral("127.0.0.1"), QStringLiteral("alice"), m_emby.port());
        s.logo = QStringLiteral("http://logo.example/x.png");
        openEditing(s);
        const QList<std::pair<const char *, const char *>> fields{{"remarkField", "Remark"},
                                                                  {"logoField", "Logo"},
                                                                  {"urlField", "Url"},
                                                                  {"usernameField", "Username"},
                                                                  {"passwordField", "Password"}};
        for (const auto &[field, label] : fields) {
            // Makes sure the field holds text, as a label above an empty field would prove nothing
            // here.
            QVERIFY2(!input(QString::fromLatin1(field))->property("text").toString().isEmpty(), field);
            QQuickItem *caption = item(QString::fromLatin1(field))->findChild<QQuickItem *>(QStringLiteral("label"));
            QVERIFY2(caption, field);
            QCOMPARE(caption->property("text").toString(), QString::fromLatin1(label));
            QVERIFY2(kvtest::whyUnreachable(ui.window(), caption).isEmpty(),
                     qPrintable(kvtest::whyUnreachable(ui.window(), caption)));
            // Above its field, not over it.
            const QRectF labelBox = caption->mapRectToScene(kvtest::rectOf(caption));
            QQuickItem *in = input(QString::fromLatin1(field));
            // Both boxes are in scene coordinates, so they compare whatever their parents are. One
            // unit of overlap is allowed: with the input's top at 100, a label bottom of 101
            // passes and 102 fails.
            QVERIFY2(labelBox.bottom() <= in->mapRectToScene(kvtest::rectOf(in)).top() + 1, field);
        }
        forgetServers();
    }

    // A server added by an IPv6 literal is edited with its host in brackets, and the edit
    // signs in to that address again.
    void editingAnIpv6ServerSubmits()
    {
        kvtest::FakeEmbyServer six;
        if (!six.startOnIpv6Loopback())
            QSKIP("no IPv6 loopback here");
        // init() prepares only m_emby, so this local server needs its own sign-in answer.
        serveSignIn(six);
        Server s = server(QStringLiteral("Six"), QStringLiteral("::1"), QStringLiteral("alice"), six.port());
        openEditing(s);
        QCOMPARE(input(QStringLiteral("urlField"))->property("text").toString(),
                 QStringLiteral("http://[::1]:%1").arg(six.port()));
        clickSubmit();
        // This wait relies on isLoading() being true as soon as the click returns; otherwise it
        // would end before the sign-in began.
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isLoading(), 10000);
        QCOMPARE(m_controller->errorMessage(), QString());
        QCOMPARE(six.requestsTo("/emby/Users/AuthenticateByName").size(), 1);
        // Still one server, so the edit replaced the entry instead of adding a second.
        QCOMPARE(m_controller->servers().size(), std::size_t(1));
        QCOMPARE(m_controller->servers().front().host, std::optional(QStringLiteral("::1")));
        QCOMPARE(m_controller->servers().front().port, std::optional(int(six.port())));
        forgetServers();
    }

    void checksRunOnSubmit()
    {
        open();
        QCOMPARE(errorText(QStringLiteral("urlField")), QString());
        clickSubmit();
        QCOMPARE(errorText(QStringLiteral("urlField")), QStringLiteral("Please enter a host"));
        QCOMPARE(errorText(QStringLiteral("usernameField")), QStringLiteral("Please enter your username"));
        // The empty fields stop the submit before a request is sent, and both errors show at once.
        QVERIFY(m_emby.requests().isEmpty());
        QVERIFY(!m_controller->isLoading());
    }

    void submitDisabledWhileLoadingThenSnackbar()
    {
        m_emby.on("POST", "/emby/Users/AuthenticateByName", [](const kvtest::RecordedRequest &) {
            kvtest::FakeResponse response = kvtest::FakeResponse::empty(401);
            // Holds the answer back long enough to observe the loading state.
            response.delayMs = 800;
            return response;
        });
        open();
        // No click is needed first, because the form opens with the focus in remarkField.
        typeText(ui.window(), QStringLiteral("Den"));
        QVERIFY(kvtest::click(ui.window(), input(QStringLiteral("urlField"))));
        typeText(ui.window(), m_emby.baseUrl());
        QVERIFY(kvtest::click(ui.window(), input(QStringLiteral("usernameField"))));
        typeText(ui.window(), QStringLiteral("alice"));
        // The typed address reaches the controller before Submit. The password stays empty, and
        // the form still sends the request.
        QCOMPARE(m_controller->url(), m_emby.baseUrl());

        QQuickItem *submit = item(QStringLiteral("submitButton"));
        clickSubmit();
        QVERIFY(m_controller->isLoading());
        QVERIFY(!submit->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isLoading(), 10000);
        QVERIFY(submit->isEnabled());
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Submit failed"));
        QCOMPARE(kv::Overlays::instance().snackbarMessage(), QStringLiteral("Unauthorized"));
        // The form stays with its texts.
        QCOMPARE(input(QStringLiteral("remarkField"))->property("text").toString(), QStringLiteral("Den"));
        QCOMPARE(input(QStringLiteral("usernameField"))->property("text").toString(), QStringLiteral("alice"));
        // A refused sign-in saves nothing. The check also needs the earlier tests to have emptied
        // the list.
        QVERIFY(m_controller->servers().empty());
    }
};

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(TestSaveServerView)
#include "tst_save_server_view.moc"
