/*
 * Maps a type name and tag to an entry with a weakly held object, a factory or both. Lookups go
 * through lookup(), which runs a factory on demand, and new objects go through adopt() for
 * onInit(). Registration stamps an entry with the current m_owner and a rising m_seq; release()
 * picks a route's entries by owner and closes them in falling seq. Factories, onInit() and
 * onClose() may change m_entries, so entries are stored or detached before the hooks run and
 * looked up again after a factory.
 */
#include "registry.h"

#include "service.h"

#include <QQmlEngine>

#include <algorithm>

namespace kv {

Q_LOGGING_CATEGORY(lcRegistry, "kv.registry")

namespace {

QString describe(const QString &typeName, const QString &tag)
{
    return tag.isEmpty() ? typeName : QStringLiteral("%1 (tag \"%2\")").arg(typeName, tag);
}

void closeObject(QObject *object)
{
    if (auto *service = qobject_cast<Service *>(object))
        service->onClose();
}

} // namespace

Registry &Registry::instance()
{
    // Never destroyed: objects left at exit may outlive the QML engine.
    static auto *registry = new Registry;
    return *registry;
}

void Registry::adopt(QObject *object)
{
    // QML must never garbage-collect a registered object it was handed.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    if (auto *service = qobject_cast<Service *>(object))
        service->onInit();
}

QObject *Registry::putObject(const QString &typeName, const QString &tag, QObject *object)
{
    if (!object)
        return nullptr;
    const Key key{typeName, tag};
    // A lazy entry whose factory has not run counts as registered too, so tryFind() may create its
    // object here, and `object` is dropped in favour of it.
    if (isRegistered(typeName, tag)) {
        QObject *existing = tryFind(typeName, tag);
        if (existing != object) {
            qCDebug(lcRegistry) << describe(typeName, tag) << "already registered; new instance dropped";
            delete object;
        }
        return existing;
    }
    Entry entry;
    entry.object = object;
    entry.owner = m_owner;
    entry.seq = ++m_seq;
    // Overwrites the dead entry that stays behind when an object put directly was deleted
    // elsewhere; isRegistered() reports such a key as free.
    m_entries.insert_or_assign(key, std::move(entry));
    adopt(object);
    return object;
}

void Registry::lazyPutObject(const QString &typeName, const QString &tag, std::function<QObject *()> factory,
                             bool fenix)
{
    if (!factory || isRegistered(typeName, tag))
        return;
    Entry entry;
    entry.factory = std::move(factory);
    entry.fenix = fenix;
    entry.owner = m_owner;
    entry.seq = ++m_seq;
    m_entries.insert_or_assign(Key{typeName, tag}, std::move(entry));
}

// Returns the object for `key`, creating it if needed. `absent` true means there is no usable
// registration; null with `absent` false means the registration stands but gave nothing, because
// its factory asked for itself or returned null.
QObject *Registry::lookup(const Key &key, QString *error, bool *absent)
{
    *absent = false;
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        *absent = true;
        *error = QStringLiteral("%1 is not registered").arg(describe(key.first, key.second));
        return nullptr;
    }
    // The QPointer turns null when the object is deleted elsewhere, so a lazy entry falls through
    // and builds a new one.
    if (it->second.object)
        return it->second.object;
    if (!it->second.factory) {
        // Put directly and deleted by someone else since.
        m_entries.erase(it);
        *absent = true;
        *error = QStringLiteral("%1 was deleted outside the registry").arg(describe(key.first, key.second));
        return nullptr;
    }
    if (it->second.creating) {
        *error = QStringLiteral("%1 is looked up by its own factory").arg(describe(key.first, key.second));
        return nullptr;
    }

    it->second.creating = true;
    auto factory = it->second.factory; // the entry may go away while the factory runs
    QObject *object = nullptr;
    try {
        object = factory();
    } catch (...) {
        // Clears the flag so that the next lookup can try the factory again instead of being
        // refused as recursive.
        if (auto again = m_entries.find(key); again != m_entries.end())
            again->second.creating = false;
        throw;
    }
    it = m_entries.find(key);
    if (it == m_entries.end()) {
        delete object;
        *absent = true;
        *error = QStringLiteral("%1 was removed while being created").arg(describe(key.first, key.second));
        return nullptr;
    }
    it->second.creating = false;
    if (it->second.object) { // put by the factory itself
        if (object != it->second.object)
            delete object;
        return it->second.object;
    }
    if (!object) {
        *error = QStringLiteral("the factory of %1 gave no object").arg(describe(key.first, key.second));
        return nullptr;
    }
    it->second.object = object;
    // Empty only after a fenix release: an entry registered under route 3 and then released takes
    // owner 5 if it is next created under route 5.
    if (!it->second.owner)
        it->second.owner = m_owner;
    adopt(object);
    return object;
}

QObject *Registry::find(const QString &typeName, const QString &tag)
{
    QString error;
    bool absent = false;
    if (QObject *object = lookup(Key{typeName, tag}, &error, &absent))
        return object;
    throw NotRegistered(error.toStdString());
}

QObject *Registry::tryFind(const QString &typeName, const QString &tag)
{
    QString error;
    bool absent = false;
    QObject *object = lookup(Key{typeName, tag}, &error, &absent);
    if (!object && !absent)
        qCWarning(lcRegistry).noquote() << error;
    return object;
}

bool Registry::isRegistered(const QString &typeName, const QString &tag) const
{
    const auto it = m_entries.find(Key{typeName, tag});
    return it != m_entries.end() && (it->second.object || it->second.factory);
}

bool Registry::remove(const QString &typeName, const QString &tag)
{
    const auto it = m_entries.find(Key{typeName, tag});
    if (it == m_entries.end())
        return false;
    // The entry is erased before onClose() runs, so a lookup made from there no longer finds this
    // object. The QPointer is tested again because onClose() may delete it.
    QPointer<QObject> object = it->second.object;
    m_entries.erase(it);
    if (object) {
        closeObject(object);
        if (object)
            object->deleteLater();
    }
    return true;
}

QList<QObject *> Registry::release(int routeId)
{
    std::vector<std::pair<quint64, Key>> owned;
    for (const auto &[key, entry] : m_entries) {
        if (entry.owner == routeId)
            owned.emplace_back(entry.seq, key);
    }
    // Last registered first: a controller closes before the clients it uses.
    std::sort(owned.begin(), owned.end(), [](const auto &a, const auto &b) { return a.first > b.first; });

    // Weak pointers, since one onClose() may delete another object in the list. With seq 4, 7 and
    // 9 owned, 9 closes first and 4 last.
    QList<QPointer<QObject>> objects;
    for (const auto &[seq, key] : owned) {
        auto it = m_entries.find(key);
        if (it->second.object)
            objects.append(it->second.object);
        // A fenix entry keeps its factory and loses its owner, which the next creation sets.
        if (it->second.fenix) {
            it->second.object = nullptr;
            it->second.owner.reset();
        } else {
            m_entries.erase(it);
        }
    }
    QList<QObject *> released;
    for (const QPointer<QObject> &object : objects) {
        if (object)
            closeObject(object);
        if (object)
            released.append(object);
    }
    return released;
}

void Registry::reset()
{
    std::vector<std::pair<quint64, QPointer<QObject>>> objects;
    for (const auto &[key, entry] : m_entries) {
        if (entry.object)
            objects.emplace_back(entry.seq, entry.object);
    }
    m_entries.clear();
    m_owner = 0;
    std::sort(objects.begin(), objects.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // This loop finishes before the first delete below, so no object is destroyed by reset() while
    // others are still closing. Pointers already gone by then are null, and deleting null does
    // nothing.
    for (auto &[seq, object] : objects) {
        if (object)
            closeObject(object);
    }
    for (auto &[seq, object] : objects)
        delete object.data();
}

} // namespace kv
