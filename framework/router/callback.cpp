/*
 * Lets C++ call a QVariant that holds either a C++ callable or a QML function through one path.
 * invokeCallback sorts by the exact stored meta type, turns each argument for a QML function into
 * a script value with toScript and brings the result back as a QVariant. callbackOf wraps a QML
 * function so that later calls come back through invokeCallback, and isCallback decides whether
 * there is anything to wrap. Script failures are logged and yield an invalid QVariant, so a caller
 * cannot tell them from a function that returned undefined.
 */
#include "callback.h"

#include "router.h"

#include <QJSEngine>
#include <QJSValue>

namespace kv {

namespace {

// Values a script function can take without an engine; the rest go through the engine of
// the router's view, the one QML engine of the program.
bool toScript(const QVariant &value, QJSValue *out)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        *out = QJSValue(QJSValue::UndefinedValue);
        return true;
    case QMetaType::Nullptr:
        *out = QJSValue(QJSValue::NullValue);
        return true;
    case QMetaType::Bool:
        *out = QJSValue(value.toBool());
        return true;
    case QMetaType::Int:
        *out = QJSValue(value.toInt());
        return true;
    case QMetaType::UInt:
        *out = QJSValue(value.toUInt());
        return true;
    // These all become a double, so a 64-bit integer above 2^53 can lose its last digits:
    // 9007199254740993 arrives as 9007199254740992.
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        *out = QJSValue(value.toDouble());
        return true;
    case QMetaType::QString:
        *out = QJSValue(value.toString());
        return true;
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        *out = value.value<QJSValue>();
        return true;
    }
    // Other types, such as lists and maps, need the engine, so without an attached view they
    // cannot be passed.
    if (QJSEngine *engine = Router::instance().scriptEngine()) {
        *out = engine->toScriptValue(value);
        return true;
    }
    return false;
}

} // namespace

bool isCallback(const QVariant &callable)
{
    if (callable.metaType() == QMetaType::fromType<Callback>())
        return bool(callable.value<Callback>());
    if (callable.metaType() == QMetaType::fromType<QJSValue>())
        return callable.value<QJSValue>().isCallable();
    return false;
}

Callback callbackOf(const QVariant &callable)
{
    if (callable.metaType() == QMetaType::fromType<Callback>())
        return callable.value<Callback>();
    if (!isCallback(callable))
        return {};
    // The lambda holds its own copy of the QVariant, so the function stays referenced as long as
    // the wrapper exists.
    return Callback([callable](const QVariantList &args) { return invokeCallback(callable, args); });
}

QVariant invokeCallback(const QVariant &callable, const QVariantList &args)
{
    if (!callable.isValid() || callable.isNull())
        return {};
    if (callable.metaType() == QMetaType::fromType<Callback>())
        return callable.value<Callback>()(args);
    if (callable.metaType() == QMetaType::fromType<QJSValue>()) {
        QJSValue function = callable.value<QJSValue>();
        if (function.isNull() || function.isUndefined())
            return {};
        if (!function.isCallable()) {
            qCWarning(lcRouter) << "callback is not a function:" << function.toString();
            return {};
        }
        QJSValueList scriptArgs;
        for (const QVariant &arg : args) {
            QJSValue scriptArg;
            // One argument that cannot be converted cancels the whole call, since skipping it
            // would shift the later ones.
            if (!toScript(arg, &scriptArg)) {
                qCWarning(lcRouter) << "cannot pass a" << arg.metaType().name() << "to a QML callback";
                return {};
            }
            scriptArgs.append(scriptArg);
        }
        const QJSValue result = function.call(scriptArgs);
        if (result.isError()) {
            qCWarning(lcRouter).noquote() << "QML callback failed:" << result.toString();
            return {};
        }
        return result.toVariant();
    }
    qCWarning(lcRouter) << "not a callback:" << callable.metaType().name();
    return {};
}

} // namespace kv
