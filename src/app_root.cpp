#include "app_root.h"

#include "first_screen_plugins.h"
#include "instance_channel.h"

#include "app/routes/app_pages.h"
#include "components/images/icon_font.h"
#include "components/images/image_cache.h"
#include "generated/translations.h"
#include "i18n/translations.h"
#include "mpv/mpv_library.h"
#include "registry/registry.h"
#include "router/router.h"
#include "service/prefs_service.h"
#include "store/store.h"
#include "theme/theme.h"

#include <kavul/app_entry.h>
#include <kavul/plugin_registrar.h>

#include <QCoreApplication>
#include <QFont>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextLayout>
#include <QThread>
#include <QUrl>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <memory>
#include <optional>
#include <mutex>
#include <thread>
#include <vector>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

Q_LOGGING_CATEGORY(lcStart, "kavul.start")

namespace app {
namespace {

// Full screen and window management come from the window-manager plug-in.
bool initFullScreenSupport()
{
    auto *channel = kavul::channel(QStringLiteral("window_manager"));
    if (!channel || !channel->hasHandler()) {
        qCWarning(lcStart) << "window manager plug-in missing; full screen unavailable";
        return true;
    }
    channel->invokeMethod(QStringLiteral("ensureInitialized"));
    return true;
}

// The first player runs on libmpv, which the application library does not link: checking
// here that it loads fails start-up early, with its reason, when it is absent. The check
// runs in a process of its own, started when the engine loaded this library (see
// kavul_app_prepare), so its result is usually in by now, or passes at once on the record of
// an earlier pass while nothing it loaded has changed; libmpv itself is loaded when the
// player first opens.
QCoro::Task<bool> initMpv()
{
    const mpvlib::CheckResult result = co_await mpvlib::check();
    if (!result.loadable)
        qCCritical(lcStart).noquote() << "libmpv cannot be loaded:" << result.reason;
    co_return result.loadable;
}

QCoro::Task<> initServices()
{
    auto *prefs = new PrefsService;
    co_await prefs->init();
    kv::Registry::instance().put<PrefsService>(prefs);
}

const QUrl kRootView{QStringLiteral("qrc:/qt/qml/kavul/approot/app_root.qml")};

using Compiled = std::vector<std::unique_ptr<QQmlComponent>>;

// The toolkit's binding to the engine: the import root of every QML module.
void addModuleRoot(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

// The QML of the root view and of the first route's page, with the toolkit modules they
// import, compiled (nothing created) on the engine's loader thread from the engine's
// creation on (or from the entry, where the engine had no hook to call), while the window
// and its graphics start. The application's start creates the root view synchronously: it
// takes what the loader has compiled from the engine's type cache, as long as these
// components hold it, and waits for the rest. The loader hands plug-in set-up to the UI
// thread, which a synchronous creation serves at once, where an asynchronous wait would
// leave it behind the window's first exposure. The engine has its module root already.
Compiled compileFirstScreen(QQmlEngine *engine)
{
    Compiled compiled;
    compiled.push_back(std::make_unique<QQmlComponent>(engine, kRootView, QQmlComponent::Asynchronous));
    for (const kv::RouteDef &route : AppPages::routes()) {
        if (route.name == QLatin1String(kInitialRoute))
            compiled.push_back(std::make_unique<QQmlComponent>(engine, route.page, QQmlComponent::Asynchronous));
    }
    return compiled;
}

// The controls' style copies the application font when the QML loader thread registers its
// types, at the process's first import of the controls; it keeps that copy. The application
// font takes the Chinese family before any import, or every control keeps the platform's
// default family and draws its Chinese text in another face's fallback.
void applyChineseFamily()
{
    kv::Theme::applyFont(kv::chineseFontFamily());
}

// The modules the root view and the first route's page import, named by one QML file of
// imports (the modules' own imports follow).
const QUrl kFirstScreenImports{QStringLiteral("qrc") + QString::fromLatin1(kFirstScreenImportsFile)};

// Opens on the UI thread the font engines the first screen's texts take (engines and their
// faces are per thread), so that the page's build does not: the Chinese family at its texts'
// sizes and bold at 14 px, and the icon font at its glyphs' sizes.
void openFirstScreenFonts()
{
    const auto open = [](const QFont &font, const QString &text) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
    };
    const QString sample = QStringLiteral("服务器 Server 0123456789");
    QFont font;
    font.setFamilies({kv::chineseFontFamily()});
    for (int size : {12, 14, 16, 20}) {
        font.setPixelSize(size);
        open(font, sample);
    }
    font.setPixelSize(14);
    font.setWeight(QFont::Bold);
    open(font, sample);
    QFont glyphs;
    glyphs.setFamilies({IconFont::family()});
    for (int size : {20, 24}) {
        glyphs.setPixelSize(size);
        open(glyphs, QStringLiteral("\uE8B6"));
    }
}

// Each imported module's plug-in sets itself up on the UI thread: the loader thread hands it
// over and waits. The window's start (its graphics probe) keeps the UI thread from those
// hand-overs for most of its time, so the modules are imported before the window, the UI
// thread opening the screen's font engines while the loader works and then serving the
// hand-overs at once; the loader then compiles the screen's documents while the window
// starts.
void importFirstScreenModules(QQmlEngine *engine)
{
    applyChineseFamily();
    const QQmlComponent importing(engine, kFirstScreenImports, QQmlComponent::Asynchronous);
    openFirstScreenFonts();
    // A synchronous load of a component being loaded waits for it.
    const QQmlComponent imported(engine, kFirstScreenImports);
    if (imported.isError())
        qCWarning(lcStart).noquote() << "first screen's modules:" << imported.errorString();
}

// The compile started when the engine was created, for that engine.
struct EarlyCompile
{
    QQmlEngine *engine{nullptr};
    Compiled compiled;
};
EarlyCompile &earlyCompile()
{
    static EarlyCompile early;
    return early;
}

Compiled takeCompile(QQmlEngine *engine)
{
    EarlyCompile &early = earlyCompile();
    if (early.engine == engine && !early.compiled.empty()) {
        early.engine = nullptr;
        return std::move(early.compiled);
    }
    addModuleRoot(engine);
    applyChineseFamily();
    return compileFirstScreen(engine);
}

// Work started once on a thread of its own, whose result start-up takes later; joined at
// the end of start-up, or at exit when start-up stopped before.
class WarmUp
{
public:
    explicit WarmUp(void (*work)())
        : m_work(work)
    {
    }
    ~WarmUp() { join(); }

    void start()
    {
        std::lock_guard guard(m_lock);
        if (m_started)
            return;
        m_started = true;
        m_thread = std::thread(m_work);
    }
    void join()
    {
        std::lock_guard guard(m_lock);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void (*m_work)();
    std::mutex m_lock;
    bool m_started{false};
    std::thread m_thread;
};

// The default theme colour's light and dark schemes, computed from the application object's
// creation on (or from the entry, when the engine had no hook to call), while the first
// screen's modules are imported and libmpv is checked; not before: beside the application
// object's construction the thread made that construction 5 ms longer. The colour maths
// costs milliseconds a scheme, the settings service and the themes built after it need both
// schemes of the stored colour, and ThemeData::fromSeed keeps what it computed (a caller
// asking for a scheme being computed waits for it). A stored colour other than the default
// is computed when asked for.
WarmUp &themeWarmUp()
{
    static WarmUp warmUp([] {
        const QColor seed = QColor::fromRgba(PrefsService::kThemeColors.front());
        kv::ThemeData::fromSeed(seed, kv::ThemeData::Brightness::Light);
        kv::ThemeData::fromSeed(seed, kv::ThemeData::Brightness::Dark);
    });
    return warmUp;
}

// The system's font list and the icon font built into the components, read from the
// engine's creation on (or from the entry, where the engine had no hook to call). The list
// is the process's own and its reads are locked: the look-up of the Chinese family before
// the first screen's imports waits for it. Font engines and their faces are per thread: the
// UI thread opens its own (openFirstScreenFonts).
WarmUp &fontWarmUp()
{
    static WarmUp warmUp([] {
        kv::chineseFontFamily();
        IconFont::family();
    });
    return warmUp;
}

// The first screen's plug-ins, loaded before the application object exists. The engine
// loads each imported module's plug-in on its loader thread, and a library's load holds the
// dynamic loader's lock while the library and its own are mapped, relocated and initialised.
// The window's graphics probe, which runs beside the imports, loads the OpenGL driver (Mesa's,
// with LLVM) under that lock for about 25 ms: the imports waited for it and took 40-50 ms.
// Loaded here (about 5 ms, before the driver), the engine's loaders find them loaded and the
// imports take 17-20 ms.
WarmUp &pluginWarmUp()
{
    static WarmUp warmUp(loadFirstScreenPlugins);
    return warmUp;
}

void startApplication(QQmlEngine *engine, QQuickWindow *window, const QString &locale)
{
    auto &translations = kv::Translations::instance();
    translations.setTables(AppTranslation::translations());
    translations.setLocale(locale);
    translations.setFallbackLocale(QString::fromLatin1(kFallbackLocale));
    translations.attachEngine(engine);

    auto &router = kv::Router::instance();
    router.setRoutes(AppPages::routes());

    installImageCache(engine);
    QQmlComponent component(engine, kRootView);
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        qCCritical(lcStart) << "root view failed:" << component.errorString();
        return;
    }
    root->setParentItem(window->contentItem());
    root->setParent(window->contentItem());
    router.offAllNamed(QString::fromLatin1(kInitialRoute));
}

QCoro::Task<> run(KavulAppContext *context)
{
    auto *engine = static_cast<QQmlEngine *>(context->qml_engine);
    auto *window = static_cast<QQuickWindow *>(context->window);
    pluginWarmUp().join();
    const Compiled firstScreen = takeCompile(engine);
    // The host registers its native plug-ins right after the engine has run this entry;
    // let that happen before the first step needs them.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    std::optional<QString> inUse; // the lock file of the copy already running on these settings
    try {
        if (!initFullScreenSupport())
            throw std::runtime_error("full screen support");
        auto mpvChecked = initMpv();
        themeWarmUp().start();
        fontWarmUp().start();
        if (!co_await std::move(mpvChecked))
            throw std::runtime_error("libmpv");
        co_await initServices();

        auto *prefs = kv::Registry::instance().find<PrefsService>();
        const auto light = prefs->originTheme();
        const auto dark = prefs->darkTheme();
        Q_UNUSED(dark);
        Q_UNUSED(light);

        // The language the settings page shows is the one in use.
        startApplication(engine, window, PrefsService::localeOf(prefs->lang()));
        new InstanceChannel(prefs->storage()->lockPath(), window, prefs);
        context->content_ready(context);
        themeWarmUp().join();
        fontWarmUp().join();
        co_return;
    } catch (const kv::StoreInUseError &e) {
        inUse = e.lockPath();
        qCWarning(lcStart) << e.what();
    } catch (const std::exception &e) {
        qCCritical(lcStart) << "start-up stopped:" << e.what();
    }
    // The font list belongs to the application object, which goes once the loop ends.
    fontWarmUp().join();
    int code = 1;
    if (inUse) {
        // The running copy keeps the settings: it comes forward and this start ends.
        if (co_await InstanceChannel::handOver(*inUse)) {
            qCInfo(lcStart) << "Kavul is already running on these settings; its window was brought forward";
            code = 0;
        } else {
            qCCritical(lcStart) << "Kavul is already running on these settings (it did not answer); this start ends";
        }
    }
    QCoreApplication::exit(code);
#if defined(Q_OS_WIN)
    // The Windows host runs its own message loop, which exit() does not end.
    PostQuitMessage(code);
#endif
}

} // namespace

void prepare()
{
    // Qt takes the first thread that asks for its own thread object as the main one, and the
    // plug-ins' thread makes objects (their loaders, files) before the application object.
    QThread::currentThread();
    pluginWarmUp().start();
    mpvlib::startCheck();
}

void applicationCreated()
{
    themeWarmUp().start();
    fontWarmUp().start();
}

void engineCreated(QQmlEngine *engine)
{
    // The icon font joins the font list before the window exists: a window lays all its
    // texts out again, on its render thread inside its first frame, after the list changed.
    // (Started already when the engine had the application's hook to call.)
    fontWarmUp().start();
    pluginWarmUp().join();
    addModuleRoot(engine);
    importFirstScreenModules(engine);
    fontWarmUp().join();
    earlyCompile() = EarlyCompile{engine, compileFirstScreen(engine)};
}

int start(KavulAppContext *context)
{
    QCoreApplication::setApplicationName(QStringLiteral("kavul"));
    run(context);
    return 0;
}

} // namespace app
