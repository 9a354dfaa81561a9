#pragma once

#include "route.h"

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <deque>

class QJSEngine;
class QQmlComponent;
class QQmlEngine;

namespace kv {

Q_DECLARE_LOGGING_CATEGORY(lcRouter)

class RouterView;

// The route table and the navigation stack; one per process, `Router` in QML.
//
// Names resolve as URI references: the path's segments give the candidates "/a", "/a/b",
// ...; a ":param" segment matches any one segment; the last candidate that matches a
// table entry wins. Parameters are the query's, then the path's, percent-decoded; the
// opener's parameter map is added to the name as a percent-encoded query.
//
// Opening a route runs its binding's dependencies (registrations owned by the route), then
// builds its page in the RouterView, if one is attached. A route that leaves the stack
// releases what it owns (see Registry). Bad input (unknown name, page that fails to load,
// binding that throws) is reported on kv.router and leaves the stack as it was.
//
// A navigation requested while another is under way (from a page being built, from an
// onClose) or while a page is still loading runs after it, in order.
class Router : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(kv::Route *current READ current NOTIFY routeChanged)
    Q_PROPERTY(QString currentRouteName READ currentRouteName NOTIFY routeChanged)
    Q_PROPERTY(int depth READ depth NOTIFY routeChanged)

public:
    static Router &instance();
    static Router *create(QQmlEngine *, QJSEngine *);

    void setRoutes(QList<RouteDef> routes);

    // Pushes a route. Gives the new route (valid while it is on the stack), or nullptr when
    // nothing was opened: a duplicate of the current route (same name as written, unless
    // preventDuplicates is false) or bad input.
    Q_INVOKABLE kv::Route *toNamed(const QString &name, const QVariantMap &parameters = {},
                                   const QVariantMap &arguments = {}, bool preventDuplicates = true);
    // As toNamed; completes with the result the route's back() gives, or an invalid
    // QVariant when it is removed another way or could not be opened.
    QCoro::Task<QVariant> toNamedForResult(QString name, QVariantMap parameters = {}, QVariantMap arguments = {},
                                           bool preventDuplicates = true);
    // Replaces the current route.
    Q_INVOKABLE kv::Route *offNamed(const QString &name, const QVariantMap &parameters = {},
                                    const QVariantMap &arguments = {});
    // Replaces the whole stack.
    Q_INVOKABLE kv::Route *offAllNamed(const QString &name, const QVariantMap &parameters = {},
                                       const QVariantMap &arguments = {});
    // Closes the current route, handing `result` to its opener. Ignored on the last route.
    Q_INVOKABLE void back(const QVariant &result = {});

    Route *current() const;
    QList<Route *> stack() const { return m_stack; }
    int depth() const { return int(m_stack.size()); }
    // The table name of the current route ("" when the stack is empty).
    QString currentRouteName() const;

    // The QML engine of the attached view, if any.
    QJSEngine *scriptEngine() const;

    // Closes every route at once and forgets queued navigation (tests).
    void reset();

signals:
    void routeChanged();

private:
    friend class RouterView;

    enum class Op { Push, Replace, ReplaceAll, Back };
    struct Pending
    {
        Op op;
        QPointer<Route> route;
        QVariant result;
    };

    Router() = default;

    Route *open(Op op, const QString &name, const QVariantMap &parameters, const QVariantMap &arguments,
                bool preventDuplicates);
    bool resolve(const QString &name, RouteDef *def, QString *path, QVariantMap *parameters) const;
    void drain();
    void execute(Pending pending);
    void openNow(Op op, Route *route);
    void backNow(const QVariant &result);
    bool runDependencies(Route *route);
    bool buildPage(Route *route, QQmlComponent *component);
    QQmlComponent *pageComponent(Route *route, bool *loading);
    void release(Route *route);
    void close(Route *route, const QVariant &result);
    void dispose(Route *route);
    void syncOwner();

    void attachView(RouterView *view);
    void buildMissingPages();

    QList<RouteDef> m_routes;
    QList<Route *> m_stack;
    std::deque<Pending> m_queue;
    QPointer<RouterView> m_view;
    bool m_busy{false};
    bool m_waiting{false};
    int m_lastId{0};
};

} // namespace kv
