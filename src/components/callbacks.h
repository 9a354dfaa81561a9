#pragma once

// Callbacks the screen parts are given as fields: a QML function or a kv::Callback from a
// controller. Arguments reach a QML function through the engine that made this singleton.

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;

namespace callbacks {

// Whether the value is something that can be called.
bool given(const QVariant &callable);
// Calls it with `args`; an absent value does nothing. A QML function gets its arguments
// converted by `engine` (the router's view engine when none is given).
QVariant invoke(const QVariant &callable, const QVariantList &args = {}, QJSEngine *engine = nullptr);

} // namespace callbacks

class Callbacks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE bool given(const QVariant &callable) const { return callbacks::given(callable); }
    Q_INVOKABLE QVariant invoke(const QVariant &callable, const QVariantList &args = {}) const;
};
