#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

// Widths in twelfths of the shorter side of the main window. The window is measured once per
// process, at the first use after it exists; later resizes change nothing.
class ScreenHelper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The one instance, measured.
    static ScreenHelper &getInstance();
    static ScreenHelper *create(QQmlEngine *, QJSEngine *);

    // s * n / 12, s being the measured shorter side.
    Q_INVOKABLE double pw(int n);
    // Below 650: xs twelfths of s; below 1000: sm twelfths; below 1200: md twelfths; else s.
    Q_INVOKABLE double getPortionAuto(int xs = 3, int sm = 2, int md = 1);

    // The measured shorter side; 0 until the first measurement.
    static double shorterSide();
    // The size taken at the first measurement, and its twelve twelfths (empty until then).
    std::optional<QSizeF> viewData() const { return m_viewData; }
    const QList<double> &twelfths() const { return m_twelfths; }

    // The rules on their own: the height for landscape or square, else the width; the steps.
    static double shorterSideOf(QSizeF size);
    static double portion(double shorterSide, int xs, int sm, int md);

private:
    ScreenHelper() = default;
    void measure();

    std::optional<QSizeF> m_viewData;
    QList<double> m_twelfths;
};

// n twelfths of the shorter side.
double pw(int n);

// Questions on the current width of the main window, evaluated anew on every change.
class ScreenBreakpoints : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The window the width comes from; the application's first window unless set.
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(qreal width READ width NOTIFY widthChanged)
    Q_PROPERTY(bool isXs READ currentIsXs NOTIFY widthChanged)
    Q_PROPERTY(bool isSm READ currentIsSm NOTIFY widthChanged)
    Q_PROPERTY(bool isMd READ currentIsMd NOTIFY widthChanged)
    Q_PROPERTY(bool isLg READ currentIsLg NOTIFY widthChanged)
    Q_PROPERTY(bool isXl READ currentIsXl NOTIFY widthChanged)
    Q_PROPERTY(bool is2Xl READ currentIs2Xl NOTIFY widthChanged)
    Q_PROPERTY(bool smAndDown READ currentSmAndDown NOTIFY widthChanged)
    Q_PROPERTY(bool mdAndUp READ currentMdAndUp NOTIFY widthChanged)
    Q_PROPERTY(bool lgAndDown READ currentLgAndDown NOTIFY widthChanged)

public:
    explicit ScreenBreakpoints(QObject *parent = nullptr);

    // The rules, for a width w in logical pixels.
    static bool isXs(qreal w) { return w <= 480; }
    static bool isSm(qreal w) { return w > 480 && w <= 640; }
    static bool isMd(qreal w) { return w > 640 && w <= 820; }
    static bool isLg(qreal w) { return w > 820 && w <= 1024; }
    static bool isXl(qreal w) { return w > 1024 && w <= 1280; }
    static bool is2Xl(qreal w) { return w > 1280; }
    static bool smAndDown(qreal w) { return isXs(w) || isSm(w); }
    static bool mdAndUp(qreal w) { return isMd(w) || isLg(w) || isXl(w) || is2Xl(w); }
    static bool lgAndDown(qreal w) { return isXs(w) || isSm(w) || isMd(w) || isLg(w); }

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    Q_SIGNAL void windowChanged();

    qreal width() const;
    Q_SIGNAL void widthChanged();

    bool currentIsXs() const { return isXs(width()); }
    bool currentIsSm() const { return isSm(width()); }
    bool currentIsMd() const { return isMd(width()); }
    bool currentIsLg() const { return isLg(width()); }
    bool currentIsXl() const { return isXl(width()); }
    bool currentIs2Xl() const { return is2Xl(width()); }
    bool currentSmAndDown() const { return smAndDown(width()); }
    bool currentMdAndUp() const { return mdAndUp(width()); }
    bool currentLgAndDown() const { return lgAndDown(width()); }

private:
    void followFirstWindow();

    QPointer<QWindow> m_window;
    QMetaObject::Connection m_widthConnection;
};
