#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace kv {

Q_DECLARE_LOGGING_CATEGORY(lcRegistry)

class NotRegistered : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The process-wide service registry: objects keyed by type name
// (T::staticMetaObject.className()) and an optional tag.
//
// Lifetime follows the navigation stack. A registration made while a route is on top of
// the stack (its binding's dependencies, its page, its controller) belongs to that route;
// a lazily created instance belongs to the route that registered it. When the route
// leaves the stack its registrations are released: onClose() at once, the registration
// removed, the object deleted once the route's page is gone. A "fenix" lazy registration
// keeps its factory: only the instance is released, and the next lookup creates a fresh
// one, owned by the route on top at that moment. Registrations made while no route is open
// (start-up services) live for the process.
//
// UI thread only.
class Registry
{
public:
    static Registry &instance();

    // Takes ownership. When type+tag is already registered, `object` is deleted and the
    // registered instance is returned.
    template<class T>
    T *put(T *object, const QString &tag = {})
    {
        return static_cast<T *>(putObject(typeName<T>(), tag, object));
    }

    // Registers a factory run at the first lookup. Ignored when type+tag is registered.
    template<class T>
    void lazyPut(std::function<T *()> factory, const QString &tag = {}, bool fenix = false)
    {
        lazyPutObject(typeName<T>(), tag, [f = std::move(factory)]() -> QObject * { return f(); }, fenix);
    }

    // Throws NotRegistered when absent.
    template<class T>
    T *find(const QString &tag = {})
    {
        return qobject_cast<T *>(find(typeName<T>(), tag));
    }

    template<class T>
    T *tryFind(const QString &tag = {})
    {
        return qobject_cast<T *>(tryFind(typeName<T>(), tag));
    }

    template<class T>
    bool isRegistered(const QString &tag = {}) const
    {
        return isRegistered(typeName<T>(), tag);
    }

    // onClose() and deletion (deferred to the event loop); false when absent.
    template<class T>
    bool remove(const QString &tag = {})
    {
        return remove(typeName<T>(), tag);
    }

    // Untyped forms, by class name as QML knows it ("HomeController").
    QObject *find(const QString &typeName, const QString &tag);
    QObject *tryFind(const QString &typeName, const QString &tag);
    bool isRegistered(const QString &typeName, const QString &tag) const;
    bool remove(const QString &typeName, const QString &tag);

    // Closes and deletes every object at once and forgets every registration (tests).
    void reset();

    template<class T>
    static QString typeName()
    {
        static_assert(std::is_base_of_v<QObject, T>, "the registry holds QObjects");
        return QString::fromLatin1(T::staticMetaObject.className());
    }

private:
    friend class Router;

    using Key = std::pair<QString, QString>;
    struct Entry
    {
        QPointer<QObject> object;
        std::function<QObject *()> factory;
        bool fenix{false};
        bool creating{false};
        std::optional<int> owner; // route id, 0 = the process; none = next instance decides
        quint64 seq{0};
    };

    Registry() = default;

    QObject *putObject(const QString &typeName, const QString &tag, QObject *object);
    void lazyPutObject(const QString &typeName, const QString &tag, std::function<QObject *()> factory,
                       bool fenix);
    QObject *lookup(const Key &key, QString *error, bool *absent);
    void adopt(QObject *object);

    // Used by the router: the route that owns registrations made from now on (0: none).
    void setOwner(int routeId) { m_owner = routeId; }
    int owner() const { return m_owner; }
    // Releases what `routeId` owns: onClose() called, registrations dropped. Returns the
    // objects, for the caller to delete when the route's page is gone.
    QList<QObject *> release(int routeId);

    std::map<Key, Entry> m_entries;
    int m_owner{0};
    quint64 m_seq{0};
};

} // namespace kv
