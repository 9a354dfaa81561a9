/*
 * Loads the test root page into a real QQuickView and lets a test find, check and click items in
 * it by objectName. The view holds the window, while the current page comes from the shared
 * router, so a lookup needs both: show() has to succeed first, then a route has to be opened.
 * Lookups walk the visual tree from the page and from the window's content item, and clicks go
 * through the window as ordinary mouse events.
 */
#pragma once

// Headless page tests of the library and item-list modules: the application's root (router
// view and overlays) in a QQuickView, items found by objectName, clicks at their centre.

#include "library_test_support.h"

#include "i18n/translations.h"
#include "theme/theme.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <memory>

namespace librarytest {

inline QUrl homeTestQml(const QString &name)
{
    return QUrl::fromLocalFile(qEnvironmentVariable("KAVUL_SOURCE_DIR") + QStringLiteral("/tests/modules/emby_home/qml/")
                               + name);
}

inline kv::RouteDef stubPage(const char *name)
{
    return {QString::fromLatin1(name), nullptr, homeTestQml(QStringLiteral("stub_page.qml")), kv::Transition::None, {}};
}

class PageHarness
{
public:
    std::unique_ptr<QQuickView> view;

    // Import path and translations go onto the engine before setSource(), because loading resolves
    // imports and evaluates the first bindings at once. False means a QML error, which is printed,
    // or a window that was not exposed in time.
    bool show(QSize size = QSize(1280, 720))
    {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        kv::Translations::instance().attachEngine(view->engine());
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(size);
        view->setSource(homeTestQml(QStringLiteral("root.qml")));
        if (view->status() != QQuickView::Ready) {
            qWarning() << view->errors();
            return false;
        }
        view->show();
        return QTest::qWaitForWindowExposed(view.get());
    }

    void close()
    {
        view.reset();
        QCoreApplication::processEvents();
    }

    // Depth first, and it descends into matches too, so nested items of the same name are all
    // found.
    static void collect(QQuickItem *from, const QString &name, QList<QQuickItem *> *out)
    {
        for (QQuickItem *child : from->childItems()) {
            if (child->objectName() == name)
                out->append(child);
            collect(child, name, out);
        }
    }

    QQuickItem *page() const
    {
        kv::Route *route = kv::Router::instance().current();
        return route ? route->page() : nullptr;
    }

    QList<QQuickItem *> all(const QString &name, QQuickItem *under = nullptr) const
    {
        QList<QQuickItem *> out;
        QQuickItem *root = under ? under : page();
        if (root)
            collect(root, name, &out);
        // Popups are parented to the window's overlay.
        if (!under)
            collect(view->contentItem(), name, &out);
        // The page lies inside the window, so its items were collected twice. Keeping the first
        // occurrence leaves the current page's items ahead of the rest, and one() therefore
        // prefers them to a namesake elsewhere in the window.
        QList<QQuickItem *> unique;
        for (QQuickItem *item : out)
            if (!unique.contains(item))
                unique << item;
        return unique;
    }

    QQuickItem *one(const QString &name, QQuickItem *under = nullptr) const { return all(name, under).value(0); }

    // Visible on screen: the item and its ancestors visible, and inside the window.
    bool shown(QQuickItem *item) const
    {
        if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
            return false;
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // Overlapping the window is enough: an item half scrolled out still counts.
        return box.intersects(QRectF(QPointF(0, 0), view->size()));
    }

    QList<QQuickItem *> visibleItems(const QString &name, QQuickItem *under = nullptr) const
    {
        QList<QQuickItem *> out;
        for (QQuickItem *item : all(name, under))
            if (shown(item))
                out << item;
        return out;
    }

    // The event goes to the window at that point, so whatever lies on top there receives it.
    // Nothing here checks that the item is visible.
    void click(QQuickItem *item) const
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
};

} // namespace librarytest
