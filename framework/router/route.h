#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

class QQuickItem;

namespace kv {

class Route;

enum class Transition {
    Standard, // a short slide and fade
    None,     // shown at once
};

// Registers what a route needs (clients, controller) in the registry. Runs each time its
// route opens, before the page is built; what it registers belongs to that route.
class Binding
{
public:
    virtual ~Binding() = default;
    virtual void dependencies(const Route &route) = 0;
    // Initial properties of the route's page, asked for after dependencies() while the
    // route owns new registrations: the page's controller reaches it here as "controller".
    virtual QVariantMap pageProperties(const Route &route);
};

// One entry of the route table. `name` starts with "/" and may hold ":param" segments.
struct RouteDef
{
    QString name;
    std::shared_ptr<Binding> binding;
    QUrl page;
    Transition transition{Transition::Standard};
    // Initial properties of the page item (optional).
    std::function<QVariantMap(const Route &)> pageProperties;
};

// One opened route. A page sees of it only what its binding hands it as initial properties.
class Route : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("routes are opened through Router")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QString routeName READ routeName CONSTANT)
    Q_PROPERTY(QVariantMap parameters READ parameters CONSTANT)
    Q_PROPERTY(QVariantMap arguments READ arguments CONSTANT)
    Q_PROPERTY(int id READ id CONSTANT)

public:
    // The name as opened, with the opener's parameters added as its query.
    QString name() const { return m_name; }
    // The path part of the name, without the query.
    QString path() const { return m_path; }
    // The matched table entry's name ("/emby-media-detail/:id").
    QString routeName() const { return m_def.name; }
    // Query then path parameters, percent-decoded texts.
    QVariantMap parameters() const { return m_parameters; }
    // Values as the opener gave them: null, records, objects, callbacks.
    QVariantMap arguments() const { return m_arguments; }
    int id() const { return m_id; }
    // The registry tag of what belongs to this route instance alone, such as its page's
    // controller: two pages of one route never share it, and it goes with the route.
    QString instanceTag() const;

    Q_INVOKABLE QString parameter(const QString &key) const { return m_parameters.value(key).toString(); }
    Q_INVOKABLE QVariant argument(const QString &key) const { return m_arguments.value(key); }

    const RouteDef &definition() const { return m_def; }
    // The page item, while the route has one.
    QQuickItem *page() const;
    // True once the route has left the stack (or failed to open).
    bool isClosed() const { return m_closed; }

    // Emitted once when the route leaves the stack: the result given to back(), else an
    // invalid QVariant. The object is deleted soon after.
    Q_SIGNAL void closed(const QVariant &result);

private:
    friend class Router;
    friend struct RouteResultAwaiter;

    Route(int id, RouteDef def, QString name, QString path, QVariantMap parameters, QVariantMap arguments,
          QObject *parent);

    int m_id;
    RouteDef m_def;
    QString m_name;
    QString m_path;
    QVariantMap m_parameters;
    QVariantMap m_arguments;
    QPointer<QQuickItem> m_page;
    QList<QPointer<QObject>> m_released; // registry objects to delete once the page is gone
    bool m_closed{false};
    QVariant m_result;
    std::vector<std::function<void(const QVariant &)>> m_waiters;
};

} // namespace kv
