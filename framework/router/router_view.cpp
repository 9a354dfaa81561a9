/*
 * Holds the pages as child items and animates the change from one top page to the next. Once
 * complete, the view attaches itself to the Router, a friend that can then call its private
 * methods: component() gives the component for a URL, adopt() takes a page in hidden, and
 * present() shows it and sends others out. present() and clear() first call finishTransition(), so
 * at most one transition runs at a time. finishTransition() is also where a change settles:
 * leaving pages go and the top page comes to rest.
 */
#include "router_view.h"

#include "router.h"

#include <QEasingCurve>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlEngine>

namespace kv {

namespace {

constexpr int kEnterMs = 250;
constexpr int kExitMs = 200;

// How far a page slides while it enters or leaves.
qreal slideDistance(const QQuickItem *view)
{
    // A tenth of the width, at most 96: a view 600 wide slides pages by 60, one 1920 wide by 96
    // instead of 192.
    return qMin(view->width() * 0.1, 96.0);
}

QPropertyAnimation *animate(QQuickItem *item, const char *property, const QVariant &from, const QVariant &to,
                            int duration, QEasingCurve::Type easing)
{
    auto *animation = new QPropertyAnimation(item, property);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(duration);
    animation->setEasingCurve(easing);
    return animation;
}

} // namespace

RouterView::RouterView(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope);
    setClip(true);
}

RouterView::~RouterView()
{
    // The animation goes first, while the pages it moves still exist.
    if (m_transition) {
        m_transition->stop();
        delete m_transition;
        m_transition = nullptr;
    }
    // Pages go before the components they came from.
    for (const QPointer<QQuickItem> &page : std::as_const(m_pages))
        delete page.data();
}

void RouterView::componentComplete()
{
    QQuickItem::componentComplete();
    Router::instance().attachView(this);
}

void RouterView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Hidden pages are resized too, so they fit when they are shown again.
    for (const QPointer<QQuickItem> &page : std::as_const(m_pages)) {
        if (page)
            page->setSize(newGeometry.size());
    }
}

QQmlComponent *RouterView::component(const QUrl &url)
{
    if (QQmlComponent *cached = m_components.value(url))
        return cached;
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return nullptr;
    auto *component = new QQmlComponent(engine, url, QQmlComponent::PreferSynchronous, this);
    // Kept whatever its status, a failed load included; after dropComponent() the next call loads
    // the URL again.
    m_components.insert(url, component);
    return component;
}

void RouterView::dropComponent(const QUrl &url)
{
    if (QQmlComponent *component = m_components.take(url))
        component->deleteLater();
}

void RouterView::adopt(QQuickItem *page)
{
    // The QObject parent owns the page; the parent item is what places it in the scene.
    page->setParent(this);
    page->setParentItem(this);
    page->setSize(size());
    page->setVisible(false);
    m_pages.append(page);
}

void RouterView::present(QQuickItem *top, const QList<QQuickItem *> &leaving, Transition transition,
                         bool backwards)
{
    // Must run before m_top changes: it settles the previous change and empties m_leaving, so the
    // two sets of pages do not mix.
    finishTransition();
    m_top = top;
    for (QQuickItem *page : leaving)
        m_leaving.append(page);

    if (top) {
        top->setVisible(true);
        top->setX(0);
        top->setOpacity(1);
        top->setZ(backwards ? 0 : 1);
        top->forceActiveFocus(Qt::OtherFocusReason);
    }
    // Without a width the slide distance would be 0. When nothing is animated, finishTransition()
    // applies the end state at once.
    const bool animated = transition == Transition::Standard && (top || !leaving.isEmpty()) && width() > 0;
    if (!animated) {
        finishTransition();
        return;
    }

    m_transition = new QParallelAnimationGroup(this);
    if (!backwards) {
        // The new page slides and fades in over the old ones, which stay until it is in.
        if (top) {
            m_transition->addAnimation(
                animate(top, "x", slideDistance(this), 0.0, kEnterMs, QEasingCurve::OutCubic));
            m_transition->addAnimation(animate(top, "opacity", 0.0, 1.0, kEnterMs, QEasingCurve::OutCubic));
        }
    } else {
        // The leaving page slides and fades out over the one below.
        for (QQuickItem *page : leaving) {
            page->setZ(1);
            m_transition->addAnimation(
                animate(page, "x", 0.0, slideDistance(this), kExitMs, QEasingCurve::InCubic));
            m_transition->addAnimation(animate(page, "opacity", 1.0, 0.0, kExitMs, QEasingCurve::InCubic));
        }
    }
    connect(m_transition, &QAbstractAnimation::finished, this, &RouterView::finishTransition);
    m_transition->start();
}

void RouterView::finishTransition()
{
    if (m_transition) {
        // The member is cleared and the signal cut before stop(), so this method cannot be entered
        // again for the same group. deleteLater() is needed because the group's own finished
        // signal may be the caller.
        QParallelAnimationGroup *transition = std::exchange(m_transition, nullptr);
        transition->disconnect(this);
        transition->stop();
        transition->deleteLater();
    }
    for (const QPointer<QQuickItem> &page : std::exchange(m_leaving, {})) {
        if (!page)
            continue;
        m_pages.removeAll(page);
        page->setVisible(false);
        page->setParentItem(nullptr);
        page->deleteLater();
    }
    // Drops the entries of pages that were deleted elsewhere, whose QPointer is now null.
    m_pages.removeAll(nullptr);
    for (const QPointer<QQuickItem> &page : std::as_const(m_pages)) {
        if (page != m_top)
            page->setVisible(false);
    }
    // A transition stopped halfway leaves the page shifted and half transparent; this puts it at
    // rest.
    if (m_top) {
        m_top->setX(0);
        m_top->setOpacity(1);
        m_top->setZ(0);
        m_top->setVisible(true);
    }
}

void RouterView::clear()
{
    finishTransition();
    m_top = nullptr;
    // The list is emptied before the pages are deleted, so code that runs during a deletion does
    // not find them in it.
    for (const QPointer<QQuickItem> &page : std::exchange(m_pages, {}))
        delete page.data();
}

} // namespace kv
