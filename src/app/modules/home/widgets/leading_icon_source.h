#pragma once

#include "models/server.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Which picture stands for a saved server in the list, by ServerSetting.iconType:
//   0 avatarFirst: the user's avatar when the server has an imageTag, else a usable logo;
//   1 logoFirst:   a usable logo, else the avatar;
//   2 defaults (also what an absent setting reads as), or any other: none.
// "" means the default logo. A usable logo is an http(s) address, or a picture carried in
// the address itself (data:image/..., what the icon picker's bundled sets hold); anything
// else, a bare host name for instance, is never loaded.
class LeadingIconSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `iconType` is ServerSetting.iconType (HomeController.leadingIconType).
    Q_INVOKABLE static QString renderLeading(const Server &server, int iconType);

    static bool isUsableLogo(const QString &logo);
};
