/*
 * Supplies layout sizes in two independent ways. ScreenHelper measures the main window once and
 * serves fractions of its shorter side, while ScreenBreakpoints follows a window's live width and
 * signals its changes. Both find their window through mainWindow() and may run before one exists:
 * the first tries again on each use, the second waits for a focus change.
 */
#include "util/screen_helper.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {

Q_LOGGING_CATEGORY(lcScreen, "kavul.screen")

double g_shorterSide = 0;

// The main window: the first Qt Quick window the application made, else its first window.
QWindow *mainWindow()
{
    if (!qGuiApp)
        return nullptr;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (qobject_cast<QQuickWindow *>(window))
            return window;
    }
    return windows.isEmpty() ? nullptr : windows.first();
}

} // namespace

ScreenHelper &ScreenHelper::getInstance()
{
    // Lives for the whole process.
    static ScreenHelper *instance = new ScreenHelper;
    // Without a window measure() sets nothing, so each call tries again and logs a warning; until
    // one succeeds the sizes come out as 0.
    if (!instance->m_viewData)
        instance->measure();
    return *instance;
}

ScreenHelper *ScreenHelper::create(QQmlEngine *, QJSEngine *)
{
    ScreenHelper *helper = &getInstance();
    // Otherwise the QML engine would own the object and delete it, although C++ callers go on
    // using it.
    QJSEngine::setObjectOwnership(helper, QJSEngine::CppOwnership);
    return helper;
}

void ScreenHelper::measure()
{
    QWindow *window = mainWindow();
    if (!window) {
        qCWarning(lcScreen) << "no window to measure yet";
        return;
    }
    const QSizeF size = window->size();
    m_viewData = size;
    g_shorterSide = shorterSideOf(size);
    m_twelfths.clear();
    for (int k = 1; k <= 12; ++k)
        m_twelfths.append(g_shorterSide * k / 12);
}

double ScreenHelper::shorterSide()
{
    return g_shorterSide;
}

double ScreenHelper::shorterSideOf(QSizeF size)
{
    // The height test prevents a division by zero. 1280x720 gives 1.78 and returns the height,
    // 720x1280 gives 0.56 and returns the width: 720 both times.
    return size.height() > 0 && size.width() / size.height() < 1 ? size.width() : size.height();
}

double ScreenHelper::portion(double s, int xs, int sm, int md)
{
    // With 3, 2 and 1 twelfths, a side of 600 gives 150, 900 gives 150, 1080 gives 90 and 1200 the
    // full 1200.
    if (s < 650)
        return s * xs / 12;
    if (s < 1000)
        return s * sm / 12;
    if (s < 1200)
        return s * md / 12;
    return s;
}

double ScreenHelper::pw(int n)
{
    getInstance();
    if (n >= 1 && n <= 11 && m_twelfths.size() == 12)
        return m_twelfths.at(n - 1);
    return g_shorterSide * n / 12;
}

double ScreenHelper::getPortionAuto(int xs, int sm, int md)
{
    getInstance();
    return portion(g_shorterSide, xs, sm, md);
}

double pw(int n)
{
    return ScreenHelper::getInstance().pw(n);
}

ScreenBreakpoints::ScreenBreakpoints(QObject *parent)
    : QObject(parent)
{
    followFirstWindow();
}

void ScreenBreakpoints::followFirstWindow()
{
    // A window set before the focus change arrives is kept, because the delayed call returns here.
    if (m_window || !qGuiApp)
        return;
    if (QWindow *window = mainWindow()) {
        setWindow(window);
        return;
    }
    // No window yet: take the first one that gets focus.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *) { followFirstWindow(); },
            Qt::SingleShotConnection);
}

void ScreenBreakpoints::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    // The old window has to be let go first, or its resizes would still emit widthChanged.
    disconnect(m_widthConnection);
    m_window = window;
    if (window)
        m_widthConnection = connect(window, &QWindow::widthChanged, this, &ScreenBreakpoints::widthChanged);
    Q_EMIT windowChanged();
    // The new window may differ in width without being resized, so the breakpoint properties must
    // be read again.
    Q_EMIT widthChanged();
}

qreal ScreenBreakpoints::width() const
{
    // m_window becomes null when the window is destroyed; the width of 0 then counts as isXs.
    return m_window ? m_window->width() : 0;
}
