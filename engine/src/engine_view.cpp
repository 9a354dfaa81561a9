#include "engine_view.h"

#include "engine_log.h"
#include "last_error.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QOpenGLContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QScreen>
#include <QStandardPaths>

#if !defined(Q_OS_WIN)
#include <QDBusConnection>
#endif

#include <atomic>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace kavul::engine {
namespace {

// The application object the engine started, shared by every EngineView of the process.
struct OwnedApplication
{
    std::unique_ptr<QGuiApplication> app;
    int users{0};
#if !defined(Q_OS_WIN)
    // QGuiApplication::exec() starts the accessibility bridge, which connects to the session
    // bus and blocks until it is connected; where no bus address is set, libdbus first forks
    // a launcher. The connection is made on this thread while the window starts, so that
    // call, before the first screen, finds it made.
    std::thread sessionBus;
    // Asks the platform's threaded-OpenGL question, which loads the OpenGL driver, while the
    // first screen's modules are imported; see warmUpOpenGL.
    std::thread openGL;

    // Joined before the application object goes, also when the process exits without
    // releasing it (a joinable thread would end the process at its destruction).
    void joinSessionBus()
    {
        if (sessionBus.joinable())
            sessionBus.join();
    }
    void joinOpenGL()
    {
        if (openGL.joinable())
            openGL.join();
    }
    ~OwnedApplication()
    {
        joinOpenGL();
        joinSessionBus();
    }
#endif
};

OwnedApplication &ownedApplication()
{
    static OwnedApplication owned;
    return owned;
}

// Qt sees only a program name: the host's arguments belong to the application entry and
// must not be read as Qt options.
int g_qtArgc = 1;
char g_qtProgramName[] = "kavul";
char *g_qtArgv[] = {g_qtProgramName, nullptr};

bool g_firstView = true;

#if !defined(Q_OS_WIN)
// The first window's render loop asks the platform whether OpenGL may draw on a thread, and
// on X11 that creates a context on an offscreen surface: it loads the OpenGL driver (Mesa's
// with LLVM) and creates its screen, most of the UI thread's instructions before the first
// screen. Asked here on a thread of its own, the platform keeps the answer and the window
// finds it, while the UI thread imports the first screen's modules meanwhile. The window is
// created only after this has ended (the platform's GL set-up is not made for two threads at
// once). Only with GLX, whose offscreen surface is a pbuffer: elsewhere it can be a hidden
// window, which belongs on the UI thread.
void warmUpOpenGL()
{
    QOpenGLContext::supportsThreadedOpenGL();
}

bool warmsUpOpenGL()
{
    const QString integration = qEnvironmentVariable("QT_XCB_GL_INTEGRATION");
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           (integration.isEmpty() || integration == QLatin1String("xcb_glx")) &&
           QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL &&
           qEnvironmentVariable("QT_QUICK_BACKEND") != QLatin1String("software");
}

// Without a session bus address libdbus takes the user's bus socket in the runtime folder, or
// else forks dbus-launch to find or start a bus. Where neither is there, no bus can be had and
// the fork only costs: the copy of the process's page tables and the copy-on-write faults
// every thread takes after it, 16 ms before the first frame. The address "disabled:" tells
// libdbus there is no bus, which is what that search would end with. Set before the library's
// prepare hook, so before any thread of ours reads the environment; child processes inherit it
// and find no bus as they would have.
void noSessionBusWhereNoneCanBeFound()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return;
    if (!QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
#endif

// Graphics API and controls style are process-wide and must be fixed before the first
// window exists (libmpv renders through OpenGL).
void prepareFirstView()
{
    if (!g_firstView)
        return;
    g_firstView = false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

// True when the caller shares the engine's own application object and must release it.
bool acquireApplication()
{
    auto &owned = ownedApplication();
    prepareFirstView();
    if (!QGuiApplication::instance()) {
        owned.app = std::make_unique<QGuiApplication>(g_qtArgc, g_qtArgv);
#if !defined(Q_OS_WIN)
        owned.sessionBus = std::thread([] { QDBusConnection::sessionBus(); });
        if (warmsUpOpenGL())
            owned.openGL = std::thread(warmUpOpenGL);
#endif
    }
    if (!owned.app)
        return false;
    ++owned.users;
    return true;
}

void releaseApplication()
{
    auto &owned = ownedApplication();
    if (owned.app && --owned.users == 0) {
#if !defined(Q_OS_WIN)
        owned.joinSessionBus();
#endif
        owned.app.reset();
    }
}

constexpr auto kReadyWarningDelay = 10s;

} // namespace

EngineView::EngineView(const KavulProject &project)
    : m_project(project)
{
}

EngineView::~EngineView()
{
    m_readyWatchdog.stop();
    disconnect(m_syncConnection);
    disconnect(m_swapConnection);
    m_registrars.clear();
    m_view.reset();
    m_engine.reset();
}

void EngineView::destroy(EngineView *engineView)
{
    if (!engineView)
        return;
    const bool release = engineView->m_releasesApplication;
    delete engineView;
    // The application object goes last, after every window of the engine.
    if (release)
        releaseApplication();
}

EngineView *EngineView::create(int width, int height, const KavulProject &project)
{
    clearLastError();
    if (width <= 0 || height <= 0) {
        setLastError("view size must be positive, got " + std::to_string(width) + " x " + std::to_string(height));
        return nullptr;
    }
#if !defined(Q_OS_WIN)
    if (!QCoreApplication::instance())
        noSessionBusWhereNoneCanBeFound();
#endif
    auto *engineView = new EngineView(project);
    // The library first, so that what it prepares runs while Qt starts.
    if (!engineView->loadApplicationLibrary()) {
        destroy(engineView);
        return nullptr;
    }
    engineView->m_releasesApplication = acquireApplication();
    if (!engineView->start(width, height)) {
        destroy(engineView);
        return nullptr;
    }
    return engineView;
}

EngineView *EngineView::fromHandle(KavulViewController *handle)
{
    return reinterpret_cast<EngineView *>(handle);
}

KavulViewController *EngineView::handle()
{
    return reinterpret_cast<KavulViewController *>(this);
}

bool EngineView::start(int width, int height)
{
    if (m_applicationCreated)
        m_applicationCreated();
    // The engine before the window: the application starts compiling its first screen on
    // the engine's loader thread while the window and its graphics start.
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QString::fromStdString(m_project.dataDir) + QStringLiteral("/qml"));
    if (m_engineCreated)
        m_engineCreated(m_engine.get());
#if !defined(Q_OS_WIN)
    ownedApplication().joinOpenGL();
#endif
    m_view = std::make_unique<QQuickView>(m_engine.get(), nullptr);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
#if defined(Q_OS_WIN)
    // The host embeds the view's window in its own.
    m_view->setFlags(Qt::FramelessWindowHint);
#endif
    const qreal ratio = m_view->screen() ? m_view->screen()->devicePixelRatio() : 1.0;
    m_view->resize(qRound(width / ratio), qRound(height / ratio));

    m_readyWatchdog.setSingleShot(true);
    m_readyWatchdog.setInterval(kReadyWarningDelay);
    connect(&m_readyWatchdog, &QTimer::timeout, this, [] {
        qCWarning(lcEngine) << "the application has not reported its first screen yet; the view stays hidden";
    });

    if (!runApplicationEntry()) {
        m_view.reset();
        return false;
    }
    if (!m_contentReady)
        m_readyWatchdog.start();
    return true;
}

// Before the Qt application exists: only plain file and library calls here.
bool EngineView::loadApplicationLibrary()
{
    const QString path = QString::fromStdString(m_project.appLibraryPath);
    if (!QFileInfo(path).isFile()) {
        setLastError("application library not found: " + m_project.appLibraryPath);
        return false;
    }
    // Kept loaded for the rest of the process: the library registers QML types and
    // static objects that outlive any one view.
    QLibrary library(path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        setLastError("cannot load application library " + m_project.appLibraryPath + ": " +
                     library.errorString().toStdString());
        return false;
    }
    m_entry = reinterpret_cast<KavulAppEntry>(library.resolve(KAVUL_APP_ENTRY_SYMBOL));
    if (!m_entry) {
        setLastError("application library " + m_project.appLibraryPath + " has no entry \"" +
                     KAVUL_APP_ENTRY_SYMBOL + "\"");
        return false;
    }
    m_applicationCreated =
        reinterpret_cast<KavulAppApplicationCreated>(library.resolve(KAVUL_APP_APPLICATION_CREATED_SYMBOL));
    m_engineCreated = reinterpret_cast<KavulAppEngineCreated>(library.resolve(KAVUL_APP_ENGINE_CREATED_SYMBOL));
    if (auto prepare = reinterpret_cast<KavulAppPrepare>(library.resolve(KAVUL_APP_PREPARE_SYMBOL)))
        prepare();
    return true;
}

bool EngineView::runApplicationEntry()
{
    m_argv.clear();
    for (const auto &argument : m_project.arguments)
        m_argv.push_back(argument.c_str());
    m_argv.push_back(nullptr);
    m_context.argc = static_cast<int>(m_project.arguments.size());
    m_context.argv = m_argv.data();
    m_context.assets_path = m_project.assetsPath.c_str();
    m_context.qml_engine = m_view->engine();
    m_context.window = static_cast<QQuickWindow *>(m_view.get());
    m_context.content_ready = &EngineView::onContentReady;
    m_context.engine_private = this;

    qCDebug(lcEngine) << "running the application entry of" << m_project.appLibraryPath.c_str() << "with"
                      << m_context.argc << "arguments";
    const int result = m_entry(&m_context);
    if (result != 0) {
        setLastError("application entry of " + m_project.appLibraryPath + " failed with code " +
                     std::to_string(result));
        return false;
    }
    return true;
}

void EngineView::onContentReady(KavulAppContext *context)
{
    if (context && context->engine_private)
        static_cast<EngineView *>(context->engine_private)->contentReady();
}

void EngineView::contentReady()
{
    if (m_contentReady)
        return;
    m_contentReady = true;
    m_readyWatchdog.stop();
    scheduleFrame();
}

void EngineView::setNextFrameCallback(KavulVoidCallback callback, void *userData)
{
    m_frameCallback = callback;
    m_frameUserData = userData;
    scheduleFrame();
}

void EngineView::forceRedraw()
{
    if (m_view && m_view->isExposed())
        m_view->update();
    else
        scheduleFrame();
}

// Frames are drawn once the application has its first screen in the view, and only
// on the next turn of the event loop, so the callback never runs inside the call that
// asked for it.
void EngineView::scheduleFrame()
{
    if (!m_frameCallback || !m_contentReady || m_frameScheduled)
        return;
    m_frameScheduled = true;
    QMetaObject::invokeMethod(this, &EngineView::drawFrame, Qt::QueuedConnection);
}

void EngineView::drawFrame()
{
    m_frameScheduled = false;
    if (!m_frameCallback || !m_view)
        return;
    if (m_view->isVisible()) {
        // Shown, or being mapped (a host may show the window before the first screen is in
        // it): the callback follows the first frame on screen whose scene was synchronised
        // after this point, so a frame still in flight with the scene before does not count.
        disconnect(m_syncConnection);
        disconnect(m_swapConnection);
        // 0: waiting for a synchronisation, 1: synchronised, 2: that frame is on screen.
        auto state = std::make_shared<std::atomic<int>>(0);
        m_syncConnection = connect(m_view.get(), &QQuickWindow::afterSynchronizing, this, [state] {
            int waiting = 0;
            state->compare_exchange_strong(waiting, 1);
        }, Qt::DirectConnection);
        // Both run on the render thread, in frame order, so the swap seen after the
        // synchronisation is that frame's; a queued swap could be an earlier frame's.
        m_swapConnection = connect(m_view.get(), &QQuickWindow::frameSwapped, this, [this, state] {
            int synced = 1;
            if (state->compare_exchange_strong(synced, 2))
                QMetaObject::invokeMethod(this, &EngineView::fireFrameCallback, Qt::QueuedConnection);
        }, Qt::DirectConnection);
        m_view->update();
        return;
    }
    // Hidden: the content is ready, so the host shows the window now and its first frame is
    // drawn on screen. Nothing is rendered offscreen first: that costs a second context and a
    // whole extra frame while the user waits.
    fireFrameCallback();
}

void EngineView::fireFrameCallback()
{
    disconnect(m_syncConnection);
    disconnect(m_swapConnection);
    const auto callback = m_frameCallback;
    void *userData = m_frameUserData;
    m_frameCallback = nullptr;
    m_frameUserData = nullptr;
    if (callback)
        callback(userData);
#if defined(Q_OS_WIN)
    // Embedded in the host's window, which the callback has just shown.
    if (m_view && !m_view->isVisible())
        m_view->show();
#endif
}

void EngineView::show(const QString &title, int x, int y)
{
    if (!m_view)
        return;
    m_view->setTitle(title);
    m_view->setPosition(x, y);
    m_view->show();
}

PluginRegistrar *EngineView::registrar(const std::string &name)
{
    auto &slot = m_registrars[name];
    if (!slot)
        slot = std::make_unique<PluginRegistrar>(QString::fromStdString(name), m_view->engine(), m_view.get());
    return slot.get();
}

int EngineView::run()
{
    if (!QGuiApplication::instance())
        return 1;
    return QGuiApplication::exec();
}

} // namespace kavul::engine
