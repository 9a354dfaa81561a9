#pragma once

// The play request of PlayButton and the cast request of CastscreenButton: the route each
// opens and its argument map. Every key is always present; an absent value travels as null,
// which the players and the cast screen read as absent. Callbacks (onBack) travel as they
// were given: a kv::Callback or a QML function.

#include "models/emby_item.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace playrequest {

// The fields of a PlayButton that travel to the player.
struct PlayFields
{
    QVariant playerSetting{}; // PlaySetting, for "fvp-player"
    QVariant mpvSetting{};    // MpvSetting, for "player"
    QVariant site{};          // ServerMirror
    QVariant media{};         // SelectedMedia
    QVariant playBackinfo{};  // PlaybackInfo
    QVariant episodes{};      // the season's episodes (a list of EmbyItem, an ItemListModel, ...)
    QVariant onBack{};        // called with the last position
};

struct CastFields
{
    QVariant url{};          // text
    QVariant title{};        // text
    QVariant media{};        // SelectedMedia
    QVariant playbackInfo{}; // PlaybackInfo
    QVariant onBack{};
};

// "player" when enableMPV and not a long press, else "fvp-player".
QString playRoute(bool enableMPV, bool longPress);
// The six keys "playerSetting", "site", "media", "playBackinfo", "episodes", "onBack";
// "playerSetting" carries mpvSetting for "player" and playerSetting for "fvp-player".
QVariantMap playArguments(const QString &route, const PlayFields &fields);
// The five keys "url", "title", "media", "playbackInfo", "onBack".
QVariantMap castArguments(const CastFields &fields);

// Undefined and null become null; anything else passes unchanged.
QVariant orNull(const QVariant &value);
// A copy of the episodes as a list of EmbyItem values; null when there are none given.
QVariant episodeList(const QVariant &episodes);

// "2 Hour 5 Minute": whole hours (only from one hour) and the minutes within the hour of a
// count of 100 ns ticks, truncated; a negative count counts as 0.
QString remainingTime(qint64 ticks);
// Whether the label shows the time left: a started item (a played percentage) that is not a
// series and has a run time.
bool showsRemainingTime(const EmbyItem &item);
// The button's label: "Play", or "Remain" and the time left of a started item that is not a
// series. An item with a played percentage but without a run time shows "Play".
QString playLabel(const EmbyItem &item);

} // namespace playrequest

// The two buttons' actions for the views.
class PlayActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString label(const QVariant &item) const;
    Q_INVOKABLE QString remainingTime(qint64 ticks) const { return playrequest::remainingTime(ticks); }
    // Whether the label is the remaining time (the resume form).
    Q_INVOKABLE bool resumable(const QVariant &item) const;

    // Calls onTap, then opens the player route with the play request.
    Q_INVOKABLE void play(bool enableMPV, bool longPress, const QVariant &playerSetting, const QVariant &mpvSetting,
                          const QVariant &site, const QVariant &media, const QVariant &playBackinfo,
                          const QVariant &episodes, const QVariant &onBack, const QVariant &onTap) const;
    // Opens "/screencast" with the cast request.
    Q_INVOKABLE void cast(const QVariant &url, const QVariant &title, const QVariant &media,
                          const QVariant &playbackInfo, const QVariant &onBack) const;
};
