#pragma once

// One key of a kv::Store bound with its type and default. Reading gives the stored value
// when the key is present, not null and of the key's type, else the default (which is
// never written). Writing sets the key in the store's map and requests a file write.
//
//   kv::StoreValue<bool> isDarkMode;
//   isDarkMode.bind(store, "isDarkMode", false);

#include "store.h"

#include <QString>

#include <type_traits>

namespace kv {

template<class T>
struct StoreValueTraits;

template<>
struct StoreValueTraits<bool>
{
    static bool accepts(const Json &v, const bool &) { return v.is_boolean(); }
    static bool get(const Json &v) { return v.get<bool>(); }
    static Json put(bool v) { return v; }
};

template<>
struct StoreValueTraits<qint64>
{
    static bool accepts(const Json &v, const qint64 &) { return v.is_number_integer(); }
    static qint64 get(const Json &v) { return v.get<qint64>(); }
    static Json put(qint64 v) { return v; }
};

template<>
struct StoreValueTraits<QString>
{
    static bool accepts(const Json &v, const QString &) { return v.is_string(); }
    static QString get(const Json &v) { return toQString(v.get_ref<const std::string &>()); }
    static Json put(const QString &v) { return toStdString(v); }
};

// A JSON value of the same kind as the default (a list for a list, an object for an object).
template<>
struct StoreValueTraits<Json>
{
    static bool accepts(const Json &v, const Json &def) { return v.type() == def.type(); }
    static const Json &get(const Json &v) { return v; }
    static Json put(Json v) { return v; }
};

template<class T>
class StoreValue
{
    using Traits = StoreValueTraits<T>;

public:
    // Lists and objects are handed out by reference; the store never changes them in place.
    using Result = std::conditional_t<std::is_same_v<T, Json>, const Json &, T>;

    void bind(Store *store, std::string key, T defaultValue)
    {
        m_store = store;
        m_key = std::move(key);
        m_default = std::move(defaultValue);
    }

    Result get() const
    {
        if (m_store) {
            const Json &stored = m_store->read(m_key);
            if (!stored.is_null() && Traits::accepts(stored, m_default))
                return Traits::get(stored);
        }
        return m_default;
    }

    void set(T value)
    {
        if (m_store)
            m_store->write(m_key, Traits::put(std::move(value)));
    }

    const std::string &key() const { return m_key; }
    const T &defaultValue() const { return m_default; }

private:
    Store *m_store{nullptr};
    std::string m_key;
    T m_default{};
};

} // namespace kv
