/*
 * Tests and calls a callable held in a QVariant, choosing the path by its exact meta type. The
 * singleton's invoke passes on its own engine; script functions then run here, and other values go
 * to kv::invokeCallback.
 */
#include "callbacks.h"

#include "router/callback.h"

#include <QJSEngine>
#include <QJSValue>

namespace callbacks {

bool given(const QVariant &callable)
{
    if (!callable.isValid() || callable.isNull())
        return false;
    if (callable.metaType() == QMetaType::fromType<QJSValue>())
        return callable.value<QJSValue>().isCallable();
    if (callable.metaType() == QMetaType::fromType<kv::Callback>())
        return bool(callable.value<kv::Callback>());
    // A value of another type counts as not callable, even when it is valid.
    return false;
}

QVariant invoke(const QVariant &callable, const QVariantList &args, QJSEngine *engine)
{
    if (engine && callable.metaType() == QMetaType::fromType<QJSValue>()) {
        QJSValue function = callable.value<QJSValue>();
        if (!function.isCallable())
            return {};
        QJSValueList scriptArgs;
        // QJSValue::call takes only QJSValues, so each argument is converted first, in order.
        for (const QVariant &arg : args)
            scriptArgs.append(engine->toScriptValue(arg));
        return function.call(scriptArgs).toVariant();
    }
    return kv::invokeCallback(callable, args);
}

} // namespace callbacks

QVariant Callbacks::invoke(const QVariant &callable, const QVariantList &args) const
{
    return callbacks::invoke(callable, args, qjsEngine(this));
}
