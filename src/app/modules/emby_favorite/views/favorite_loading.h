#pragma once

#include "models/server.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class EmbyFavoriteController;

// The favourites page's loads: bound to the current server, four loads side by side (the
// favourite films, series and episodes, first 30 each by descending sort name, and up to
// 1000 favourite persons), each list replaced when its own answer arrives. A load that
// fails leaves its list as it was; nothing is reported.
class FavoriteLoading : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The current server (PrefsService.server) for the app bar and the side navigation;
    // an empty record (no serverKey) when there is none.
    Q_INVOKABLE Server currentServer() const;
    // scheme://host[:port] of the current server's images (the person cards); "" without one.
    Q_INVOKABLE QString imageOrigin() const;

    // Starts the loads into `controller` when its page is built; nothing without a current
    // server.
    static void load(EmbyFavoriteController *controller);
};
