#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kv {

// The service registry as QML sees it: `Services.find("HomeController")`.
class ServicesQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Services)
    QML_SINGLETON

public:
    using QObject::QObject;

    // The registered object (created now when registered lazily), or null when absent.
    // The object stays owned by the registry.
    Q_INVOKABLE QObject *find(const QString &typeName, const QString &tag = {}) const;
    Q_INVOKABLE bool isRegistered(const QString &typeName, const QString &tag = {}) const;
};

} // namespace kv
