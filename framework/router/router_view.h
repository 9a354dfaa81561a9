#pragma once

#include "route.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QParallelAnimationGroup;
class QQmlComponent;

namespace kv {

// The one view of the navigation stack. Attaches itself to the Router when complete; the
// router builds each page into it. Only the top page is visible (the one below stays alive,
// hidden, and shows during a transition); a removed page is deleted after its exit.
// Not a StackView: each route names its own transition, where a StackView has one set for all
// its pages, and the router replaces the top page or the whole stack in one step, with the
// new page's transition.
class RouterView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RouterView(QQuickItem *parent = nullptr);
    ~RouterView() override;

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    friend class Router;

    // The page's component from this view's engine, loaded once per URL.
    QQmlComponent *component(const QUrl &url);
    void dropComponent(const QUrl &url);
    // Takes a page being created: parented into the view, filling it, hidden.
    void adopt(QQuickItem *page);
    // Shows `top`; `leaving` pages leave and are deleted. `backwards` when the top page is
    // the one below the leaving ones (back), else `top` enters over the others.
    void present(QQuickItem *top, const QList<QQuickItem *> &leaving, Transition transition, bool backwards);
    // Deletes every page at once.
    void clear();
    void finishTransition();

    QHash<QUrl, QQmlComponent *> m_components;
    QList<QPointer<QQuickItem>> m_pages;
    QList<QPointer<QQuickItem>> m_leaving;
    QPointer<QQuickItem> m_top;
    QParallelAnimationGroup *m_transition{nullptr};
};

} // namespace kv
