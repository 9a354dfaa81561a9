#pragma once

// The play request of PlayButton and the cast request of CastscreenButton.
//
// A PlayRequest is the typed value the play button hands to a player. The router carries
// it as the players' argument map, whose keys are the contract between the screens
// ("playerSetting", "site", "media", "playBackinfo", "episodes", "onBack"); the players turn
// the map back into a PlayRequest with fromArguments. Every key is always present; an
// absent value travels as null. The callback (onBack) travels as a kv::Callback.

#include "models/emby_item.h"
#include "models/playback.h"
#include "models/server.h"
#include "models/setting_objects.h"
#include "models/settings.h"
#include "router/callback.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

// The mirror a play request streams from, as the views hold it: its remark and address,
// invalid when the page has no mirror.
struct PlaySite
{
    Q_GADGET
    QML_VALUE_TYPE(playSite)
    Q_PROPERTY(bool isValid READ isValid)
    Q_PROPERTY(QString remark READ remark)
    Q_PROPERTY(QString host READ host)

public:
    std::optional<ServerMirror> mirror{};

    bool isValid() const { return mirror.has_value(); }
    QString remark() const { return mirror ? mirror->remark.value_or(QString()) : QString(); }
    QString host() const { return mirror ? mirror->host.value_or(QString()) : QString(); }

    friend bool operator==(const PlaySite &, const PlaySite &) = default;
};
Q_DECLARE_METATYPE(PlaySite)

// QML writes the fields as values of their own types; the two settings records come from
// PlayActions.request, which takes them from the objects a page binds to. A field QML does not
// write stays absent and travels as null.
struct PlayRequest
{
    Q_GADGET
    QML_VALUE_TYPE(playRequest)
    Q_PROPERTY(bool enableMPV MEMBER enableMPV)
    Q_PROPERTY(PlaySite site READ readSite WRITE setSite)
    Q_PROPERTY(SelectedMedia media READ readMedia WRITE setMedia)
    Q_PROPERTY(bool hasMedia READ hasMedia)
    Q_PROPERTY(PlaybackInfo playBackinfo READ readPlayBackinfo WRITE setPlayBackinfo)
    Q_PROPERTY(bool hasPlayBackinfo READ hasPlayBackinfo)
    // Copied as they are when written (a model's `records`).
    Q_PROPERTY(std::vector<EmbyItem> episodes READ readEpisodes WRITE setEpisodes)
    Q_PROPERTY(bool hasEpisodes READ hasEpisodes)
    Q_PROPERTY(kv::Callback onBack READ readOnBack WRITE setOnBack)

public:
    // Plays with libmpv ("player") when set and the press is not a long one.
    bool enableMPV{true};
    std::optional<PlaySetting> playerSetting{}; // for "fvp-player"
    std::optional<MpvSetting> mpvSetting{};     // for "player"
    std::optional<ServerMirror> site{};
    std::optional<SelectedMedia> media{};
    std::optional<PlaybackInfo> playBackinfo{};
    // The season's episodes, copied when the request is made.
    std::optional<std::vector<EmbyItem>> episodes{};
    // Called with the last position when the player closes; empty when none.
    kv::Callback onBack{};
    // "/player" only; no screen passes it.
    std::optional<bool> enableLibass{};

    // "player" when enableMPV and not a long press, else "fvp-player".
    QString route(bool longPress) const;
    // The argument map of `route`: "playerSetting" carries mpvSetting for "player" and
    // playerSetting for "fvp-player".
    QVariantMap toArguments(const QString &route) const;
    // The request of a player's argument map. "playerSetting" fills mpvSetting or
    // playerSetting, whichever record it holds (a JSON text is read as a PlaySetting);
    // "onBack" may be a kv::Callback or a QML function. Null, undefined and values of
    // another type leave a field absent, the last with a warning, so a wrong argument shows
    // in the log rather than as a player that silently starts with defaults.
    static PlayRequest fromArguments(const QVariantMap &arguments);

    // An invalid site leaves the field absent.
    PlaySite readSite() const { return PlaySite{site}; }
    void setSite(const PlaySite &value) { site = value.mirror; }
    SelectedMedia readMedia() const { return media.value_or(SelectedMedia{}); }
    void setMedia(const SelectedMedia &value) { media = value; }
    bool hasMedia() const { return media.has_value(); }
    PlaybackInfo readPlayBackinfo() const { return playBackinfo.value_or(PlaybackInfo{}); }
    void setPlayBackinfo(const PlaybackInfo &value) { playBackinfo = value; }
    bool hasPlayBackinfo() const { return playBackinfo.has_value(); }
    std::vector<EmbyItem> readEpisodes() const { return episodes.value_or(std::vector<EmbyItem>{}); }
    void setEpisodes(const std::vector<EmbyItem> &value) { episodes = value; }
    bool hasEpisodes() const { return episodes.has_value(); }
    kv::Callback readOnBack() const { return onBack; }
    void setOnBack(const kv::Callback &value) { onBack = value; }
};
Q_DECLARE_METATYPE(PlayRequest)

// What the cast button hands to "/screencast". A field the button does not write stays
// absent and travels as null.
struct CastRequest
{
    Q_GADGET
    QML_VALUE_TYPE(castRequest)
    Q_PROPERTY(QString url READ readUrl WRITE setUrl)
    Q_PROPERTY(QString title READ readTitle WRITE setTitle)
    Q_PROPERTY(SelectedMedia media READ readMedia WRITE setMedia)
    Q_PROPERTY(PlaybackInfo playbackInfo READ readPlaybackInfo WRITE setPlaybackInfo)
    Q_PROPERTY(kv::Callback onBack READ readOnBack WRITE setOnBack)

public:
    std::optional<QString> url{};
    std::optional<QString> title{};
    std::optional<SelectedMedia> media{};
    std::optional<PlaybackInfo> playbackInfo{};
    // Called with the last position when casting stops; empty when none.
    kv::Callback onBack{};

    // The five keys "url", "title", "media", "playbackInfo", "onBack".
    QVariantMap toArguments() const;

    QString readUrl() const { return url.value_or(QString()); }
    void setUrl(const QString &value) { url = value; }
    QString readTitle() const { return title.value_or(QString()); }
    void setTitle(const QString &value) { title = value; }
    SelectedMedia readMedia() const { return media.value_or(SelectedMedia{}); }
    void setMedia(const SelectedMedia &value) { media = value; }
    PlaybackInfo readPlaybackInfo() const { return playbackInfo.value_or(PlaybackInfo{}); }
    void setPlaybackInfo(const PlaybackInfo &value) { playbackInfo = value; }
    kv::Callback readOnBack() const { return onBack; }
    void setOnBack(const kv::Callback &value) { onBack = value; }
};
Q_DECLARE_METATYPE(CastRequest)

namespace playrequest {

// Undefined and null become null; anything else passes unchanged.
QVariant orNull(const QVariant &value);
// A copy of the episodes; none when none are given or the value is not a list of items.
std::optional<std::vector<EmbyItem>> episodeList(const QVariant &episodes);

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

    Q_INVOKABLE QString label(const EmbyItem &item) const;
    Q_INVOKABLE QString remainingTime(qint64 ticks) const { return playrequest::remainingTime(ticks); }
    // Whether the label is the remaining time (the resume form).
    Q_INVOKABLE bool resumable(const EmbyItem &item) const;

    // A request for the button to fill, holding the two objects' records as they are now
    // (either object may be null: its record stays absent).
    Q_INVOKABLE PlayRequest request(PlaySettingObject *playerSetting, MpvSettingObject *mpvSetting) const;
    // Opens the request's player route with it.
    Q_INVOKABLE void play(const PlayRequest &request, bool longPress) const;
    // An empty cast request for the cast button to fill.
    Q_INVOKABLE CastRequest castRequest() const { return {}; }
    // Opens "/screencast" with the cast request.
    Q_INVOKABLE void cast(const CastRequest &request) const;
};
