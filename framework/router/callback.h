#pragma once

#include <QMetaType>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace kv {

// A C++ callable that can travel inside a QVariant (route arguments, signal payloads).
// QML holds it as a typed value (`property callback backCallback`) and calls it as
// `callback.call([args])`; a default one is empty and calls nothing.
class Callback
{
    Q_GADGET
    QML_VALUE_TYPE(callback)
    Q_PROPERTY(bool isValid READ isValid)

public:
    using Function = std::function<QVariant(const QVariantList &)>;

    Callback() = default;
    template<class F>
        requires std::invocable<F, const QVariantList &> && (!std::is_same_v<std::decay_t<F>, Callback>)
    Callback(F &&function) // NOLINT(google-explicit-constructor)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<F, const QVariantList &>>) {
            m_function = [f = std::forward<F>(function)](const QVariantList &args) {
                f(args);
                return QVariant();
            };
        } else {
            m_function = [f = std::forward<F>(function)](const QVariantList &args) { return QVariant(f(args)); };
        }
    }

    explicit operator bool() const { return bool(m_function); }
    bool isValid() const { return bool(m_function); }
    QVariant operator()(const QVariantList &args = {}) const { return m_function ? m_function(args) : QVariant(); }
    Q_INVOKABLE QVariant call(const QVariantList &args = {}) const { return (*this)(args); }

private:
    Function m_function;
};

// Whether `callable` holds a kv::Callback or a QML function that can be called.
bool isCallback(const QVariant &callable);

// The callable held in `callable` as a kv::Callback: a kv::Callback as it is, a QML function
// wrapped so that calling it goes through invokeCallback; empty for null, undefined and
// anything that cannot be called.
Callback callbackOf(const QVariant &callable);

// Calls a kv::Callback or a QML function held in `callable` with `args` and gives its
// result. A null or absent value does nothing and gives an invalid QVariant; anything
// else that cannot be called is reported and gives an invalid QVariant.
QVariant invokeCallback(const QVariant &callable, const QVariantList &args = {});

} // namespace kv

Q_DECLARE_METATYPE(kv::Callback)
