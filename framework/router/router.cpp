/*
 * Turns navigation requests into changes of a route stack, one at a time. A request is queued and
 * drain() takes it from the front, waiting while its page component loads, then openNow() or
 * backNow() changes the stack, the registry owner and the view. A route leaves in two steps:
 * release() takes its objects out of the registry, and close() announces the result and has them
 * deleted once the page is gone. m_busy and m_waiting hold the queue back, so handlers that
 * navigate during a change only add to it.
 */
#include "router.h"

#include "registry/registry.h"
#include "router_view.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScopeGuard>
#include <QUrl>

#include <coroutine>

namespace kv {

Q_LOGGING_CATEGORY(lcRouter, "kv.router")

namespace {

QString percentDecoded(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Extends a query already in the name instead of starting a second one: "/a?x=1" with y = "b c"
// gives "/a?x=1&y=b%20c".
QString withQuery(const QString &name, const QVariantMap &parameters)
{
    if (parameters.isEmpty())
        return name;
    QStringList pairs;
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        pairs.append(percentEncoded(it.key()) + QLatin1Char('=') + percentEncoded(it.value().toString()));
    QString joined = name;
    if (!joined.contains(QLatin1Char('?')))
        joined += QLatin1Char('?');
    else if (!joined.endsWith(QLatin1Char('?')) && !joined.endsWith(QLatin1Char('&')))
        joined += QLatin1Char('&');
    return joined + pairs.join(QLatin1Char('&'));
}

QString errorText(const QQmlComponent *component)
{
    QStringList lines;
    for (const QQmlError &error : component->errors())
        lines.append(error.toString());
    return lines.join(QLatin1String("; "));
}

} // namespace

// Resumes a toNamedForResult once its route has closed.
struct RouteResultAwaiter
{
    QPointer<Route> route;
    QVariant result;

    // A route that is already closed or deleted does not suspend the coroutine; a closed one still
    // supplies its stored result, a deleted one leaves the result invalid.
    bool await_ready()
    {
        if (route && !route->m_closed)
            return false;
        if (route)
            result = route->m_result;
        return true;
    }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The awaiter is a local of the suspended coroutine, so the captured this stays valid
        // until the waiter resumes it. close() runs the waiters from the event loop.
        route->m_waiters.push_back([this, handle](const QVariant &value) {
            result = value;
            handle.resume();
        });
    }
    QVariant await_resume() { return result; }
};

Router &Router::instance()
{
    // Never destroyed: routes left at exit hold QML contexts of an engine already gone.
    static auto *router = new Router;
    return *router;
}

Router *Router::create(QQmlEngine *, QJSEngine *)
{
    Router *router = &instance();
    // QML must not delete the singleton, which C++ code keeps using through instance().
    QJSEngine::setObjectOwnership(router, QJSEngine::CppOwnership);
    return router;
}

void Router::setRoutes(QList<RouteDef> routes)
{
    m_routes = std::move(routes);
}

Route *Router::current() const
{
    return m_stack.isEmpty() ? nullptr : m_stack.last();
}

QString Router::currentRouteName() const
{
    const Route *route = current();
    return route ? route->routeName() : QString();
}

QJSEngine *Router::scriptEngine() const
{
    return m_view ? qmlEngine(m_view.data()) : nullptr;
}

// Finds the table entry for the longest leading part of the path, so trailing segments may stay
// unmatched: with only "/media/:id" in the table, "/media/7/cast" resolves to it with id = 7. A
// path without segments, such as "/", matches nothing because counting starts at 1. The outputs
// def and parameters are written only on success, path in either case.
bool Router::resolve(const QString &name, RouteDef *def, QString *path, QVariantMap *parameters) const
{
    QString reference = name;
    if (const qsizetype hash = reference.indexOf(QLatin1Char('#')); hash >= 0)
        reference.truncate(hash);
    const qsizetype mark = reference.indexOf(QLatin1Char('?'));
    *path = mark < 0 ? reference : reference.left(mark);
    const QString query = mark < 0 ? QString() : reference.mid(mark + 1);

    QStringList segments;
    // Decoding comes after the split, so an encoded slash (%2F) stays inside its segment instead
    // of making a new one.
    for (const QString &segment : path->split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments.append(percentDecoded(segment));

    const RouteDef *match = nullptr;
    QVariantMap pathParameters;
    // The search goes on after a match, so a longer pattern replaces a shorter one. Among patterns
    // of equal length the break keeps the first in table order, so "/media/new" must stand before
    // "/media/:id" to be reachable.
    for (qsizetype count = 1; count <= segments.size(); ++count) {
        for (const RouteDef &candidate : m_routes) {
            const QStringList pattern = candidate.name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            if (pattern.size() != count)
                continue;
            QVariantMap captured;
            bool matches = true;
            for (qsizetype i = 0; i < count && matches; ++i) {
                if (pattern[i].startsWith(QLatin1Char(':')))
                    captured.insert(pattern[i].mid(1), segments[i]);
                else
                    matches = pattern[i] == segments[i];
            }
            if (matches) {
                match = &candidate;
                pathParameters = captured;
                break;
            }
        }
    }
    if (!match)
        return false;

    *def = *match;
    parameters->clear();
    // A repeated key keeps its last value, and a key without "=" gets an empty text.
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString key = percentDecoded(equals < 0 ? pair : pair.left(equals));
        const QString value = equals < 0 ? QString() : percentDecoded(pair.mid(equals + 1));
        parameters->insert(key, value);
    }
    // Inserted last so that the path wins over the query: "/media/7?id=9" matched by "/media/:id"
    // gives id = 7.
    for (auto it = pathParameters.begin(); it != pathParameters.end(); ++it)
        parameters->insert(it.key(), it.value());
    return true;
}

Route *Router::toNamed(const QString &name, const QVariantMap &parameters, const QVariantMap &arguments,
                       bool preventDuplicates)
{
    return open(Op::Push, name, parameters, arguments, preventDuplicates);
}

Route *Router::offNamed(const QString &name, const QVariantMap &parameters, const QVariantMap &arguments)
{
    return open(Op::Replace, name, parameters, arguments, false);
}

Route *Router::offAllNamed(const QString &name, const QVariantMap &parameters, const QVariantMap &arguments)
{
    return open(Op::ReplaceAll, name, parameters, arguments, false);
}

// The arguments are taken by value because the coroutine can outlive the caller's own strings and
// maps while it is suspended.
QCoro::Task<QVariant> Router::toNamedForResult(QString name, QVariantMap parameters, QVariantMap arguments,
                                               bool preventDuplicates)
{
    Route *route = toNamed(name, parameters, arguments, preventDuplicates);
    if (!route)
        co_return QVariant();
    // A named awaiter: g++ 12 mishandles non-trivial temporaries inside co_await.
    RouteResultAwaiter closed{route, {}};
    QVariant result = co_await closed;
    co_return result;
}

void Router::back(const QVariant &result)
{
    // Queued like an opening, so a back() requested in the middle of a navigation applies to the
    // stack that navigation leaves behind.
    m_queue.push_back({Op::Back, nullptr, result});
    drain();
}

Route *Router::open(Op op, const QString &name, const QVariantMap &parameters, const QVariantMap &arguments,
                    bool preventDuplicates)
{
    if (op == Op::Push && preventDuplicates) {
        // Compares the name as passed, before the parameters are added, with the full name of the
        // current route. Openings still in the queue are not looked at.
        if (const Route *top = current(); top && top->name() == name) {
            qCDebug(lcRouter) << "already on" << name;
            return nullptr;
        }
    }
    const QString fullName = withQuery(name, parameters);
    RouteDef def;
    QString path;
    QVariantMap resolved;
    if (!resolve(fullName, &def, &path, &resolved)) {
        qCWarning(lcRouter) << "no route matches" << name;
        return nullptr;
    }
    QPointer<Route> route = new Route(++m_lastId, std::move(def), fullName, path, resolved, arguments, this);
    // QML can receive this pointer from toNamed() and current, and must not take over its
    // deletion; dispose() does that.
    QQmlEngine::setObjectOwnership(route, QQmlEngine::CppOwnership);
    m_queue.push_back({op, route, {}});
    drain();
    // The request may still be queued here, behind another navigation or a loading page, so a
    // returned route is not necessarily on the stack yet. Null means that opening it has already
    // failed or that it has closed again.
    return route && !route->isClosed() ? route.data() : nullptr;
}

// Null means that there is no view or no page to load, or that the view gave no component; loading
// is then false, so drain() does not wait.
QQmlComponent *Router::pageComponent(Route *route, bool *loading)
{
    *loading = false;
    if (!m_view || route->definition().page.isEmpty())
        return nullptr;
    QQmlComponent *component = m_view->component(route->definition().page);
    *loading = component && component->isLoading();
    return component;
}

void Router::drain()
{
    // A nested call returns here and leaves its request to the loop already running, or to the
    // signal that ends the wait. Without this, a page that navigates while being built would
    // change the stack under openNow().
    if (m_busy || m_waiting)
        return;
    while (!m_queue.empty()) {
        Pending &next = m_queue.front();
        // The front request stays in the queue while its component loads, so later requests,
        // back() included, cannot overtake it.
        if (next.op != Op::Back && next.route) {
            bool loading = false;
            QQmlComponent *component = pageComponent(next.route, &loading);
            if (loading) {
                m_waiting = true;
                // Any status change ends the wait, and drain() then looks at the component again.
                // It waits anew if loading goes on, while openNow() handles an error.
                connect(
                    component, &QQmlComponent::statusChanged, this,
                    [this] {
                        m_waiting = false;
                        drain();
                    },
                    Qt::SingleShotConnection);
                return;
            }
        }
        // Taken out of the queue before it runs, because handlers called from execute() may append
        // to the queue.
        Pending pending = std::move(next);
        m_queue.pop_front();
        m_busy = true;
        // Cleared after each request, even when execute() throws; a flag left set would stop all
        // later navigation.
        auto done = qScopeGuard([this] { m_busy = false; });
        execute(std::move(pending));
    }
}

void Router::execute(Pending pending)
{
    if (pending.op == Op::Back)
        backNow(pending.result);
    else if (pending.route)
        openNow(pending.op, pending.route);
}

// Makes the top route the owner of new registrations. Route ids start at 1, so 0 stands for no
// route. Call it after each change of the stack's top.
void Router::syncOwner()
{
    Registry::instance().setOwner(m_stack.isEmpty() ? 0 : m_stack.last()->id());
}

void Router::openNow(Op op, Route *route)
{
    QQmlComponent *component = nullptr;
    // Without a view only the binding runs and the route stays on the stack without a page;
    // buildMissingPages() catches up when a view attaches.
    if (m_view) {
        if (route->definition().page.isEmpty()) {
            qCWarning(lcRouter) << "route" << route->routeName() << "has no page";
            close(route, {});
            return;
        }
        bool loading = false;
        component = pageComponent(route, &loading);
        if (!component || component->isError()) {
            qCWarning(lcRouter).noquote() << "page of" << route->name() << "failed to load:"
                                          << (component ? errorText(component) : QStringLiteral("no QML engine"));
            m_view->dropComponent(route->definition().page);
            close(route, {});
            return;
        }
    }

    // What the replaced routes registered goes first, so the new binding registers afresh.
    QList<Route *> leaving;
    if (op == Op::Replace && !m_stack.isEmpty())
        leaving.append(m_stack.takeLast());
    else if (op == Op::ReplaceAll)
        while (!m_stack.isEmpty())
            leaving.append(m_stack.takeLast());
    // Gathered now because the view needs the old pages for the change, while their routes are
    // already off the stack.
    QList<QQuickItem *> leavingPages;
    for (Route *old : leaving) {
        if (old->m_page)
            leavingPages.append(old->m_page);
    }
    for (Route *old : leaving)
        release(old);

    // The route joins the stack before its binding runs, so that syncOwner() makes it the owner of
    // whatever the binding registers.
    m_stack.append(route);
    syncOwner();
    // On failure the new route comes off again and gives up what it had registered so far. After a
    // push the stack is as before. Replaced routes have already released their registrations and
    // are not put back: replacing 2 in the stack 1, 2 leaves 1 on show, and replacing a whole
    // stack leaves it empty.
    if (!runDependencies(route) || (component && !buildPage(route, component))) {
        m_stack.removeLast();
        syncOwner();
        release(route);
        if (!leaving.isEmpty()) {
            if (m_view)
                m_view->present(current() ? current()->page() : nullptr, leavingPages, Transition::None, true);
            emit routeChanged();
        }
        for (Route *old : leaving)
            close(old, {});
        close(route, {});
        return;
    }

    if (m_view)
        m_view->present(route->page(), leavingPages, route->definition().transition, false);
    emit routeChanged();
    // Closing comes last, so a handler of closed() already finds the new route as current.
    for (Route *old : leaving)
        close(old, {});
}

void Router::backNow(const QVariant &result)
{
    // The last route stays, so below this check current() is not null after the takeLast().
    if (m_stack.size() <= 1) {
        qCWarning(lcRouter) << "back() on the last route" << currentRouteName() << "ignored";
        return;
    }
    Route *route = m_stack.takeLast();
    syncOwner();
    if (m_view) {
        QList<QQuickItem *> leavingPages;
        if (route->m_page)
            leavingPages.append(route->m_page);
        // Uses the transition of the route that leaves, with the last argument telling the view
        // that this is a step back.
        m_view->present(current()->page(), leavingPages, route->definition().transition, true);
    }
    // The objects are only moved to the route here, so the leaving page can go on reading its
    // controller until it is deleted.
    release(route);
    emit routeChanged();
    close(route, result);
}

// Turns an exception into false, so openNow() can undo the opening. A route without a binding
// counts as a success.
bool Router::runDependencies(Route *route)
{
    const auto &binding = route->definition().binding;
    if (!binding)
        return true;
    try {
        binding->dependencies(*route);
        return true;
    } catch (const std::exception &error) {
        qCWarning(lcRouter) << "binding of" << route->name() << "failed:" << error.what();
    } catch (...) {
        qCWarning(lcRouter) << "binding of" << route->name() << "failed";
    }
    return false;
}

bool Router::buildPage(Route *route, QQmlComponent *component)
{
    QQmlEngine *engine = qmlEngine(m_view.data());
    if (!engine)
        return false;
    Registry &registry = Registry::instance();
    // The page may belong to a route below the top, as in buildMissingPages(). With routes 3 and 5
    // on the stack, building the page of 3 sets the owner to 3 and then back to 5, so a controller
    // made at this point goes with its own route.
    const int owner = registry.owner();
    registry.setOwner(route->id());
    auto restore = qScopeGuard([&] { registry.setOwner(owner); });

    QVariantMap properties;
    try {
        if (const auto &binding = route->definition().binding)
            properties = binding->pageProperties(*route);
        // Merged second, so the table entry's value replaces the binding's under the same key.
        if (route->definition().pageProperties)
            properties.insert(route->definition().pageProperties(*route));
    } catch (const std::exception &error) {
        qCWarning(lcRouter) << "page properties of" << route->name() << "failed:" << error.what();
        return false;
    }

    // No context properties: a page gets what it needs as typed initial properties, which
    // qmllint and the language server can check.
    QObject *object = component->beginCreate(engine->rootContext());
    if (!object) {
        qCWarning(lcRouter).noquote() << "page of" << route->name() << "failed:" << errorText(component);
        return false;
    }
    auto *page = qobject_cast<QQuickItem *>(object);
    // Set between beginCreate() and completeCreate(), so required properties have their values
    // before the bindings run and Component.onCompleted fires.
    if (!properties.isEmpty())
        component->setInitialProperties(object, properties);
    if (page)
        m_view->adopt(page);
    component->completeCreate();
    // Errors can also appear during completion, such as a required property left unset. The object
    // is deleted and m_page stays null, so close() does not wait for a page.
    if (!page || !component->errors().isEmpty()) {
        qCWarning(lcRouter).noquote() << "page of" << route->name() << "failed:"
                                      << (page ? errorText(component) : QStringLiteral("not an Item"));
        delete object;
        return false;
    }
    route->m_page = page;
    return true;
}

// Takes the objects out of the registry without deleting them; dispose() does that later. The
// route must still be closed afterwards.
void Router::release(Route *route)
{
    for (QObject *object : Registry::instance().release(route->id()))
        route->m_released.append(object);
}

// Acts once per route, and later calls change nothing. The result is stored as well as emitted,
// for an awaiter that looks only after the route has closed.
void Router::close(Route *route, const QVariant &result)
{
    if (route->m_closed)
        return;
    route->m_closed = true;
    route->m_result = result;
    if (route->m_page) {
        // The view deletes the page after its exit; what the route released goes after it,
        // so no binding of the page reads a deleted controller.
        connect(route->m_page, &QObject::destroyed, this, [this, guard = QPointer<Route>(route)] {
            if (guard)
                dispose(guard);
        });
    } else {
        dispose(route);
    }
    emit route->closed(result);
    auto waiters = std::move(route->m_waiters);
    // Queued so that a resumed coroutine runs after the current stack change has finished, not
    // inside it. Each call holds its own copy of the result, so it does not need the route.
    for (auto &waiter : waiters)
        QMetaObject::invokeMethod(this, [waiter, result] { waiter(result); }, Qt::QueuedConnection);
}

void Router::dispose(Route *route)
{
    // An object may have been deleted elsewhere in the meantime, which its QPointer shows as null.
    for (const QPointer<QObject> &object : std::as_const(route->m_released)) {
        if (object)
            object->deleteLater();
    }
    route->m_released.clear();
    // Deferred, because close() still emits closed() and reads the waiters after calling this.
    route->deleteLater();
}

void Router::attachView(RouterView *view)
{
    if (m_view == view)
        return;
    if (m_view) {
        qCWarning(lcRouter) << "a second RouterView takes over the navigation stack";
        m_view->clear();
    }
    m_view = view;
    // A component that was loading may never report back once its view is gone, so the wait is
    // lifted. The queued drain() runs after the destructor has finished and opens the remaining
    // routes without pages, unless another view has attached.
    connect(view, &QObject::destroyed, this, [this] {
        m_waiting = false;
        QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
    });
    buildMissingPages();
}

// Gives a page to each route opened while no view was attached. Their bindings have already run
// and are not run again.
void Router::buildMissingPages()
{
    if (!m_view || m_busy)
        return;
    m_busy = true;
    {
        auto done = qScopeGuard([this] { m_busy = false; });
        for (Route *route : std::as_const(m_stack)) {
            if (route->m_page)
                continue;
            bool loading = false;
            QQmlComponent *component = pageComponent(route, &loading);
            if (loading) {
                // The pass is repeated from the event loop once loading moves on; routes that have
                // a page by then are skipped.
                connect(
                    component, &QQmlComponent::statusChanged, this,
                    [this] { QMetaObject::invokeMethod(this, [this] { buildMissingPages(); }, Qt::QueuedConnection); },
                    Qt::SingleShotConnection);
                continue;
            }
            if (!component || component->isError()) {
                qCWarning(lcRouter).noquote() << "page of" << route->name() << "failed to load:"
                                              << (component ? errorText(component) : QStringLiteral("no page"));
                continue;
            }
            buildPage(route, component);
        }
        // Only the top page is presented, after the whole stack has been tried; it may still be
        // null while its component loads.
        if (Route *top = current())
            m_view->present(top->page(), {}, Transition::None, false);
    }
    // Must stand outside the block above: the guard has cleared m_busy by now, so requests made
    // while pages were being built can run.
    drain();
}

// Bypasses the queue and empties the stack directly. The owner becomes 0 and the view is cleared
// before the registrations are released, and each closed() reports an invalid result when the
// stack is already empty.
void Router::reset()
{
    m_queue.clear();
    m_waiting = false;
    QList<Route *> leaving;
    while (!m_stack.isEmpty())
        leaving.append(m_stack.takeLast());
    syncOwner();
    if (m_view)
        m_view->clear();
    for (Route *route : leaving)
        release(route);
    if (!leaving.isEmpty())
        emit routeChanged();
    for (Route *route : leaving)
        close(route, {});
}

} // namespace kv
