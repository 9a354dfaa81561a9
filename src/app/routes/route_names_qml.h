/*
 * Gives QML the route names as constant string properties of one singleton object, so that pages
 * and the C++ route table draw on the same constants and cannot drift apart. A read of a property
 * runs its getter, which converts the Latin-1 constant to a QString; the object holds no state and
 * the properties need no change signal. The media detail route is the exception: its name contains
 * an id, so a method builds the path instead of a property.
 */
#pragma once

#include "route_names.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The route names as QML reads them, from route_names.h: Router.toNamed(Routes.saveServer).
// A detail page is opened by Routes.embyMediaDetail(id).
class RouteNamesQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Routes)
    QML_SINGLETON

    Q_PROPERTY(QString home READ home CONSTANT)
    Q_PROPERTY(QString saveServer READ saveServer CONSTANT)
    Q_PROPERTY(QString selectIcon READ selectIcon CONSTANT)
    Q_PROPERTY(QString setting READ setting CONSTANT)
    Q_PROPERTY(QString serverSetting READ serverSetting CONSTANT)
    Q_PROPERTY(QString librarySetting READ librarySetting CONSTANT)
    Q_PROPERTY(QString playerSetting READ playerSetting CONSTANT)
    Q_PROPERTY(QString mpvSetting READ mpvSetting CONSTANT)
    Q_PROPERTY(QString subtitleSetting READ subtitleSetting CONSTANT)
    Q_PROPERTY(QString syncSetting READ syncSetting CONSTANT)
    Q_PROPERTY(QString resetSetting READ resetSetting CONSTANT)
    Q_PROPERTY(QString about READ about CONSTANT)
    Q_PROPERTY(QString embyHome READ embyHome CONSTANT)
    Q_PROPERTY(QString embySearch READ embySearch CONSTANT)
    Q_PROPERTY(QString embyFavorite READ embyFavorite CONSTANT)
    Q_PROPERTY(QString embySeason READ embySeason CONSTANT)
    Q_PROPERTY(QString embyEpisodeDetail READ embyEpisodeDetail CONSTANT)
    Q_PROPERTY(QString player READ player CONSTANT)
    Q_PROPERTY(QString embyLibrary READ embyLibrary CONSTANT)
    Q_PROPERTY(QString embyLibraryItem READ embyLibraryItem CONSTANT)
    Q_PROPERTY(QString globalSearch READ globalSearch CONSTANT)
    Q_PROPERTY(QString embyMine READ embyMine CONSTANT)
    Q_PROPERTY(QString embyLibrarySetting READ embyLibrarySetting CONSTANT)
    Q_PROPERTY(QString embyChangePassword READ embyChangePassword CONSTANT)
    Q_PROPERTY(QString embyMirror READ embyMirror CONSTANT)
    Q_PROPERTY(QString embyPeopleDetail READ embyPeopleDetail CONSTANT)
    Q_PROPERTY(QString screencast READ screencast CONSTANT)
    Q_PROPERTY(QString fvpPlayer READ fvpPlayer CONSTANT)

public:
    using QObject::QObject;

    // The return type does the conversion: the constant "/home" becomes a new QString at each
    // call. The getter's name must stay the one given after READ in its Q_PROPERTY, or the
    // generated meta-object code no longer compiles. Removing the pair is not caught in C++: QML
    // that still reads it gets undefined.
    QString home() const { return routes::home; }
    QString saveServer() const { return routes::saveServer; }
    QString selectIcon() const { return routes::selectIcon; }
    QString setting() const { return routes::setting; }
    QString serverSetting() const { return routes::serverSetting; }
    QString librarySetting() const { return routes::librarySetting; }
    // The route "/player-setting", not routes::arg::playerSetting, which is the key
    // "playerSetting" of an argument passed to the players.
    QString playerSetting() const { return routes::playerSetting; }
    QString mpvSetting() const { return routes::mpvSetting; }
    QString subtitleSetting() const { return routes::subtitleSetting; }
    QString syncSetting() const { return routes::syncSetting; }
    QString resetSetting() const { return routes::resetSetting; }
    QString about() const { return routes::about; }
    QString embyHome() const { return routes::embyHome; }
    QString embySearch() const { return routes::embySearch; }
    QString embyFavorite() const { return routes::embyFavorite; }
    // A fixed path with no id in it, unlike the media detail route: the item travels beside the
    // name, as a route parameter or argument.
    QString embySeason() const { return routes::embySeason; }
    QString embyEpisodeDetail() const { return routes::embyEpisodeDetail; }
    QString player() const { return routes::player; }
    QString embyLibrary() const { return routes::embyLibrary; }
    QString embyLibraryItem() const { return routes::embyLibraryItem; }
    QString globalSearch() const { return routes::globalSearch; }
    QString embyMine() const { return routes::embyMine; }
    // "/emby-library-setting", a different page from librarySetting(), which returns
    // "/library-setting".
    QString embyLibrarySetting() const { return routes::embyLibrarySetting; }
    QString embyChangePassword() const { return routes::embyChangePassword; }
    QString embyMirror() const { return routes::embyMirror; }
    // The person's id is a required parameter of this page and is passed separately, since the
    // path has no place for it.
    QString embyPeopleDetail() const { return routes::embyPeopleDetail; }
    QString screencast() const { return routes::screencast; }
    // Returns "/fvp-player", a route apart from player()'s "/player"; the caller picks the player
    // by the name it opens.
    QString fvpPlayer() const { return routes::fvpPlayer; }

    // "/emby-media-detail/" + id.
    Q_INVOKABLE QString embyMediaDetail(const QString &id) const { return routes::embyMediaDetailPrefix + id; }
};
