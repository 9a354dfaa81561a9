/*
 * Looks up registry objects for QML and hands them out still owned by C++, so that the script
 * engine does not collect them.
 */
#include "services_qml.h"

#include "registry.h"

#include <QQmlEngine>

namespace kv {

QObject *ServicesQml::find(const QString &typeName, const QString &tag) const
{
    QObject *object = nullptr;
    try {
        object = Registry::instance().tryFind(typeName, tag);
    } catch (const std::exception &error) {
        // A std::exception from a factory becomes a warning and a null result.
        qCWarning(lcRegistry) << "creating" << typeName << "failed:" << error.what();
    }
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

bool ServicesQml::isRegistered(const QString &typeName, const QString &tag) const
{
    return Registry::instance().isRegistered(typeName, tag);
}

} // namespace kv
