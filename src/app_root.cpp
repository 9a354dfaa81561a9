#include "app_root.h"

#include "app/routes/app_pages.h"
#include "components/image_cache.h"
#include "generated/translations.h"
#include "i18n/translations.h"
#include "mpv/mpv_library.h"
#include "registry/registry.h"
#include "router/router.h"
#include "service/prefs_service.h"
#include "theme/theme.h"

#include <kavul/app_entry.h>
#include <kavul/plugin_registrar.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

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

// The first player runs on libmpv, which the application library does not link: loading it
// here fails start-up early, with its reason, when it is absent.
bool initMpv()
{
    QString error;
    if (!mpvlib::load(&error)) {
        qCCritical(lcStart).noquote() << "libmpv cannot be loaded:" << error;
        return false;
    }
    return true;
}

QCoro::Task<> initServices()
{
    auto *prefs = new PrefsService;
    co_await prefs->init();
    kv::Registry::instance().put<PrefsService>(prefs);
}

void startApplication(QQmlEngine *engine, QQuickWindow *window)
{
    auto &translations = kv::Translations::instance();
    translations.setTables(AppTranslation::translations());
    translations.setLocale(QString::fromLatin1(kStartLocale));
    translations.setFallbackLocale(QString::fromLatin1(kFallbackLocale));
    translations.attachEngine(engine);

    auto &router = kv::Router::instance();
    router.setRoutes(AppPages::routes());

    installImageCache(engine);
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/kavul/approot/app_root.qml")));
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
    // The host registers its native plug-ins right after the engine has run this entry;
    // let that happen before the first step needs them.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    try {
        if (!initFullScreenSupport())
            throw std::runtime_error("full screen support");
        if (!initMpv())
            throw std::runtime_error("libmpv");
        co_await initServices();

        auto *prefs = kv::Registry::instance().find<PrefsService>();
        const auto light = prefs->originTheme();
        const auto dark = prefs->darkTheme();
        Q_UNUSED(dark);
        Q_UNUSED(light);

        startApplication(engine, window);
        context->content_ready(context);
    } catch (const std::exception &e) {
        qCCritical(lcStart) << "start-up stopped:" << e.what();
        QCoreApplication::exit(1);
#if defined(Q_OS_WIN)
        // The Windows host runs its own message loop, which exit() does not end.
        PostQuitMessage(1);
#endif
    }
}

} // namespace

int start(KavulAppContext *context)
{
    QCoreApplication::setApplicationName(QStringLiteral("kavul"));
    run(context);
    return 0;
}

} // namespace app
