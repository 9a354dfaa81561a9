#pragma once

// A headless window of 1280 x 720 that loads one QML file of tests/components/qml (or any
// URL) with our modules importable, and helpers to find items and to click and type as a
// user's hand does (../fixtures/hand.h).

#include "../fixtures/hand.h"
#include "i18n/translations.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

namespace comptest {

inline QUrl qmlFile(const QString &name)
{
    return QUrl::fromLocalFile(qEnvironmentVariable("KAVUL_SOURCE_DIR") + QStringLiteral("/tests/components/qml/") + name);
}

class ViewFixture
{
public:
    // A view whose engine is ready for setSource; `prepare` runs on the engine first.
    template<typename Prepare = void (*)(QQmlEngine *)>
    explicit ViewFixture(Prepare prepare = [](QQmlEngine *) {})
    {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        prepare(view->engine());
        kv::Translations::instance().attachEngine(view->engine());
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(1280, 720);
    }

    bool load(const QUrl &url, const QVariantMap &properties = {})
    {
        if (!properties.isEmpty())
            view->setInitialProperties(properties);
        view->setSource(url);
        if (view->status() != QQuickView::Ready) {
            for (const auto &error : view->errors())
                qWarning() << error.toString();
            return false;
        }
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return false;
        view->requestActivate();
        return QTest::qWaitForWindowActive(view.get());
    }

    QQuickItem *root() const { return view->rootObject(); }

    // Searches the visual tree as well as object children, so delegates made by views
    // and repeaters are found too.
    template<typename T = QQuickItem>
    T *find(const QString &name) const
    {
        return findIn<T>(root(), name);
    }

    template<typename T = QQuickItem>
    static T *findIn(QQuickItem *from, const QString &name)
    {
        if (!from)
            return nullptr;
        if (from->objectName() == name)
            if (auto *hit = qobject_cast<T *>(from))
                return hit;
        for (QQuickItem *child : from->childItems()) {
            if (T *hit = findIn<T>(child, name))
                return hit;
        }
        return nullptr;
    }

    // Key events go to the focused item, which must be one a user can see.
    bool key(QEvent::Type type, int key, bool autoRepeat = false,
             const std::source_location at = std::source_location::current()) const
    {
        return kvtest::keyEvent(view.get(), type, key, autoRepeat, at);
    }
    bool press(int k, bool autoRepeat = false, const std::source_location at = std::source_location::current()) const
    {
        return key(QEvent::KeyPress, k, autoRepeat, at);
    }
    bool release(int k, const std::source_location at = std::source_location::current()) const
    {
        return key(QEvent::KeyRelease, k, false, at);
    }
    bool tap(int k, const std::source_location at = std::source_location::current()) const
    {
        return press(k, false, at) && release(k, at);
    }

    QPoint centreOf(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // Fails the test when a user could not reach the item's centre.
    bool click(QQuickItem *item, const std::source_location at = std::source_location::current()) const
    {
        return kvtest::click(view.get(), item, at);
    }

    std::unique_ptr<QQuickView> view;
};

} // namespace comptest
