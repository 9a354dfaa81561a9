#pragma once

// What the shared screen parts work out from a Server beyond its own fields.

#include "models/server.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcServerLogo)

class ServerInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The Server held by a QVariant, if it holds one.
    static std::optional<Server> fromVariant(const QVariant &value);

    // The logo address when it starts with "http"; "" otherwise (the Emby picture stands in).
    Q_INVOKABLE static QString networkLogo(const Server &server);
    // ServerLogo's console line when the logo fails to load.
    Q_INVOKABLE void logoFailed(const QString &error) const;
};
