// A small application library for the engine tests. Its arguments steer it:
//   --fail              the entry returns 3
//   --ready-later       content_ready 50 ms after the entry returned
//   --ready-on-request  content_ready only when kavul_test_app_make_ready() is called
//   --animate           a square turns in the window without end, so frames follow one
//                       another
//   --print-bus         prints the session bus address the process has at the entry
//   --close-when-shown  prints how often kavul_app_prepare ran and whether before Qt
//                       existed, whether kavul_app_application_created came once the Qt
//                       application existed and before the view's engine, whether
//                       kavul_app_engine_created got the view's engine before any window
//                       existed, then the window's title and geometry when it becomes
//                       visible, the served channels, and closes the window
#include <kavul/app_entry.h>
#include <kavul/plugin_registrar.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

#define TEST_APP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
KavulAppContext *g_waiting = nullptr;
int g_prepared = 0;
bool g_preparedBeforeQt = false;
bool g_applicationCreatedInOrder = false;
void *g_earlyEngine = nullptr;
bool g_engineBeforeWindow = false;
}

// Counts its calls, and tells whether the first came before the Qt application existed.
TEST_APP_EXPORT void kavul_app_prepare()
{
    if (g_prepared++ == 0)
        g_preparedBeforeQt = QCoreApplication::instance() == nullptr;
}

// In order: the Qt application exists, the view's engine does not yet.
TEST_APP_EXPORT void kavul_app_application_created()
{
    g_applicationCreatedInOrder = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr &&
                                  g_earlyEngine == nullptr;
}

TEST_APP_EXPORT void kavul_app_engine_created(void *qml_engine)
{
    g_earlyEngine = qml_engine;
    g_engineBeforeWindow = QGuiApplication::allWindows().isEmpty();
}

TEST_APP_EXPORT void kavul_test_app_make_ready()
{
    if (g_waiting)
        g_waiting->content_ready(g_waiting);
    g_waiting = nullptr;
}

TEST_APP_EXPORT int kavul_app_main(KavulAppContext *context)
{
    QStringList arguments;
    for (int i = 0; i < context->argc; ++i)
        arguments << QString::fromUtf8(context->argv[i]);
    qApp->setProperty("kavulTestArguments", arguments);
    qApp->setProperty("kavulTestAssets", QString::fromUtf8(context->assets_path));
    if (arguments.contains(QLatin1String("--fail")))
        return 3;
    if (arguments.contains(QLatin1String("--print-bus")))
        std::printf("bus %s\n", qgetenv("DBUS_SESSION_BUS_ADDRESS").constData());

    auto *engine = static_cast<QQmlEngine *>(context->qml_engine);
    auto *window = static_cast<QQuickWindow *>(context->window);
    QQmlComponent component(engine);
    const QByteArray turning = arguments.contains(QLatin1String("--animate"))
        ? "  Rectangle { width: 40; height: 40; color: 'white'\n"
          "    NumberAnimation on rotation { from: 0; to: 360; duration: 500; loops: Animation.Infinite } }\n"
        : "";
    component.setData("import QtQuick\n"
                      "Rectangle { objectName: 'testRoot'; anchors.fill: parent; color: 'steelblue'\n"
                      "  Text { anchors.centerIn: parent; text: 'ready' }\n" + turning + "}",
                      QUrl::fromLocalFile(QString::fromUtf8(context->assets_path) + QStringLiteral("/test_app.qml")));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        std::fprintf(stderr, "test app: %s\n", qPrintable(component.errorString()));
        return 2;
    }
    root->setParent(window->contentItem());
    root->setParentItem(window->contentItem());

    if (arguments.contains(QLatin1String("--close-when-shown"))) {
        std::printf("prepared %d, before Qt %d, application created %d, engine before window %d\n", g_prepared,
                    int(g_preparedBeforeQt), int(g_applicationCreatedInOrder),
                    int(g_earlyEngine == context->qml_engine && g_engineBeforeWindow));
        QObject::connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
            if (!visible)
                return;
            std::printf("shown %s %d %d %d %d\n", qPrintable(window->title()), window->x(), window->y(),
                        window->width(), window->height());
            std::printf("channels %d %d\n", kavul::channel(QStringLiteral("window_manager"))->hasHandler(),
                        kavul::channel(QStringLiteral("url_launcher"))->hasHandler());
            std::fflush(stdout);
            QTimer::singleShot(0, window, &QWindow::close);
        });
    }

    if (arguments.contains(QLatin1String("--ready-on-request")))
        g_waiting = context;
    else if (arguments.contains(QLatin1String("--ready-later")))
        QTimer::singleShot(50, window, [context] { context->content_ready(context); });
    else
        context->content_ready(context);
    return 0;
}
