#pragma once

#include "project.h"

#include <kavul/app_entry.h>
#include <kavul/engine.h>
#include <kavul/plugin_registrar.h>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QLibrary;
class QQuickView;

namespace kavul::engine {
class EngineView;
}

// The C handles; each points back at the EngineView that owns it.
struct KavulEngine
{
    kavul::engine::EngineView *owner;
};
struct KavulView
{
    kavul::engine::EngineView *owner;
};

namespace kavul::engine {

// The C API's view controller (KavulViewController). Owns the view, its QML engine and
// (when it started it) the Qt application; runs the
// application library's entry and tells the host when its first screen is ready to show
// (the host shows the window then) and, for a shown view, when the next frame is on screen.
class EngineView : public QObject
{
    Q_OBJECT

public:
    // nullptr on failure, with the reason in kavul_last_error().
    static EngineView *create(int width, int height, const KavulProject &project);
    // Deletes the view, then the application object when this was its last user.
    static void destroy(EngineView *engineView);
    ~EngineView() override;

    static EngineView *fromHandle(KavulViewController *handle);
    KavulViewController *handle();
    KavulEngine *engineHandle() { return &m_engineHandle; }
    KavulView *viewHandle() { return &m_viewHandle; }

    QQuickView *view() const { return m_view.get(); }
    void setNextFrameCallback(KavulVoidCallback callback, void *userData);
    void forceRedraw();
    void show(const QString &title, int x, int y);
    PluginRegistrar *registrar(const std::string &name);
    int run();

private:
    explicit EngineView(const KavulProject &project);
    bool loadApplicationLibrary();
    bool start(int width, int height);
    bool runApplicationEntry();
    static void onContentReady(KavulAppContext *context);
    void contentReady();
    void scheduleFrame();
    void drawFrame();
    void fireFrameCallback();

    KavulProject m_project;
    KavulEngine m_engineHandle{this};
    KavulView m_viewHandle{this};
    std::unique_ptr<QQmlEngine> m_engine; // the view's, outlives it
    std::unique_ptr<QQuickView> m_view;
    KavulAppEntry m_entry{nullptr};
    KavulAppApplicationCreated m_applicationCreated{nullptr};
    KavulAppEngineCreated m_engineCreated{nullptr};
    std::vector<const char *> m_argv;
    KavulAppContext m_context{};
    std::map<std::string, std::unique_ptr<PluginRegistrar>> m_registrars;
    KavulVoidCallback m_frameCallback{nullptr};
    void *m_frameUserData{nullptr};
    bool m_releasesApplication{false};
    bool m_contentReady{false};
    bool m_frameScheduled{false};
    QMetaObject::Connection m_syncConnection;
    QMetaObject::Connection m_swapConnection;
    QTimer m_readyWatchdog;
};

} // namespace kavul::engine
