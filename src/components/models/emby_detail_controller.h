#pragma once

#include "api/api_state.h"
#include "components/inputs/play_request.h"
#include "components/models/select_option_model.h"
#include "models/emby_item.h"
#include "models/playback.h"
#include "models/server.h"
#include "models/setting_objects.h"
#include "models/settings.h"
#include "registry/service.h"
#include "router/callback.h"
#include "service/item_cache.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <vector>

class EmbyAPI;
class PlayAPI;
class PrefsService;

// What the media and episode detail pages share: the item and its favourite and played
// flags, the playback info and play URL, the chosen mirror, version, audio and subtitle
// streams (with the library's preferred version and subtitle), the page's own copies of
// the player settings (never written back to the store), the .strm probe, the toggles and
// the reload after a player; changed favourite and played states are reported to the item
// cache, which the home page and the favourites observe.
//
// The pages' controllers derive from it and add their own rows and first load; they log
// under their own category.
class EmbyDetailController : public kv::Service
{
    Q_OBJECT
    // Named so the per-title options, shared by both detail pages, can type their controller.
    QML_ELEMENT
    QML_UNCREATABLE("the base of the detail pages' controllers")

    Q_PROPERTY(QString id READ id NOTIFY idChanged)
    Q_PROPERTY(EmbyItem item READ item NOTIFY itemChanged)
    Q_PROPERTY(APIStates::APIState apiState READ apiState NOTIFY apiStateChanged)
    Q_PROPERTY(QString playUrl READ playUrl NOTIFY playUrlChanged)
    // The PlaybackInfo last fetched; empty, with hasPlaybackInfo false, until then and after a
    // failed request.
    Q_PROPERTY(PlaybackInfo playbackInfo READ playbackInfoValue NOTIFY playbackInfoChanged)
    Q_PROPERTY(bool hasPlaybackInfo READ hasPlaybackInfo NOTIFY playbackInfoChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY isFavoriteChanged)
    Q_PROPERTY(bool isPlayed READ isPlayed NOTIFY isPlayedChanged)
    Q_PROPERTY(int mediaSourceIndex READ mediaSourceIndex NOTIFY mediaSourceIndexChanged)
    Q_PROPERTY(int audioIndex READ audioIndex NOTIFY audioIndexChanged)
    Q_PROPERTY(int subtitleIndex READ subtitleIndex NOTIFY subtitleIndexChanged)
    Q_PROPERTY(int mirrorIndex READ mirrorIndex NOTIFY mirrorIndexChanged)
    // The selectors' rows: the mirrors by remark (the server's own address first), the
    // versions, and the chosen version's audio and subtitle streams.
    Q_PROPERTY(SelectOptionModel *mirrors READ mirrorOptions CONSTANT)
    Q_PROPERTY(SelectOptionModel *sources READ sourceOptions CONSTANT)
    Q_PROPERTY(SelectOptionModel *audios READ audioOptions CONSTANT)
    Q_PROPERTY(SelectOptionModel *subtitles READ subtitleOptions CONSTANT)
    // The mirror at mirrorIndex (the play button's site); invalid without mirrors.
    Q_PROPERTY(PlaySite site READ site NOTIFY siteChanged)
    // The page's copies as the per-title options bind to them; an assignment to a field
    // replaces the copy through copyWith and never reaches the store.
    Q_PROPERTY(PlaySettingObject *playSetting READ playSettingObject CONSTANT)
    Q_PROPERTY(MpvSettingObject *mpvSetting READ mpvSettingObject CONSTANT)
    // enableMPV of the playSetting copy, true when unset.
    Q_PROPERTY(bool enableMPV READ enableMPV NOTIFY playSettingChanged)
    // The store key isLargeScreen: the options show number fields in place of sliders.
    Q_PROPERTY(bool isLargeScreen READ isLargeScreen NOTIFY isLargeScreenChanged)
    // updateDataWhenBack as the callable the play and cast buttons hand to the players and
    // the cast screen (onBack).
    Q_PROPERTY(kv::Callback backCallback READ backCallback CONSTANT)
    // scheme://host[:port] of the current server as read at onInit (the people row's
    // images); "" without one.
    Q_PROPERTY(QString imageOrigin READ imageOrigin NOTIFY mirrorsChanged)
    // The SelectedMedia the play and cast buttons hand on; hasSelectedMedia is false when
    // the page has none.
    Q_PROPERTY(SelectedMedia selectedMedia READ selectedMediaValue NOTIFY selectedMediaChanged)
    Q_PROPERTY(bool hasSelectedMedia READ hasSelectedMedia NOTIFY selectedMediaChanged)
    // The title the cast screen shows.
    Q_PROPERTY(QString castTitle READ castTitle NOTIFY itemChanged)

public:
    using LogCategory = const QLoggingCategory &(*)();

    ~EmbyDetailController() override;

    // Patches the favourites list when the flag differs from the loaded item's.
    void onClose() override;

    QCoro::Task<> fetchPlayURL(QString itemId);
    // Takes the answer of a playback info request for `itemId` sent earlier, as fetchPlayURL
    // takes its own.
    QCoro::Task<> takePlayURL(QCoro::Task<std::optional<PlaybackInfo>> request, QString itemId);
    QCoro::Task<> toggleFavorite();
    // Flips the flag, then reloads the item and the home page's resume row.
    QCoro::Task<> togglePlayed();
    // Reloads the item; the home page's resume row too when the old or the new item has a
    // played percentage.
    QCoro::Task<> updateData();
    // Reloads the item when the position is given and not zero (a number, or a
    // std::chrono duration); null or undefined do nothing.
    QCoro::Task<> updateDataWhenBack(QVariant position);

    void updatePlayUrl();
    void updateSubtitleIndex();
    // Also resets the audio stream and takes the preferred subtitle of the new version.
    Q_INVOKABLE void setMediaSourceIndex(int index);
    // An index outside the chosen version's streams chooses its first one.
    Q_INVOKABLE void setAudioIndex(int index);
    Q_INVOKABLE void setSubtitleIndex(int index);
    Q_INVOKABLE void setMirrorIndex(int index);
    void savePlaySetting(PlaySetting setting);
    void saveMpvSetting(MpvSetting setting);

    Q_INVOKABLE QCoro::QmlTask toggleFavoriteAsync();
    Q_INVOKABLE QCoro::QmlTask togglePlayedAsync();

    QString id() const { return m_id; }
    Q_SIGNAL void idChanged();
    const EmbyItem &item() const { return m_item; }
    Q_SIGNAL void itemChanged();
    APIState apiState() const { return m_apiState; }
    Q_SIGNAL void apiStateChanged();
    QString playUrl() const { return m_playUrl; }
    Q_SIGNAL void playUrlChanged();
    const std::optional<PlaybackInfo> &playbackInfo() const { return m_playbackInfo; }
    PlaybackInfo playbackInfoValue() const { return m_playbackInfo.value_or(PlaybackInfo{}); }
    bool hasPlaybackInfo() const { return m_playbackInfo.has_value(); }
    Q_SIGNAL void playbackInfoChanged();
    bool isFavorite() const { return m_isFavorite; }
    Q_SIGNAL void isFavoriteChanged();
    bool isPlayed() const { return m_isPlayed; }
    Q_SIGNAL void isPlayedChanged();
    int mediaSourceIndex() const { return m_mediaSourceIndex; }
    Q_SIGNAL void mediaSourceIndexChanged();
    int audioIndex() const { return m_audioIndex; }
    Q_SIGNAL void audioIndexChanged();
    int subtitleIndex() const { return m_subtitleIndex; }
    Q_SIGNAL void subtitleIndexChanged();
    int mirrorIndex() const { return m_mirrorIndex; }
    Q_SIGNAL void mirrorIndexChanged();
    const std::vector<ServerMirror> &mirrors() const { return m_mirrors; }
    SelectOptionModel *mirrorOptions() { return &m_mirrorOptions; }
    Q_SIGNAL void mirrorsChanged();
    PlaySite site() const;
    Q_SIGNAL void siteChanged();
    QString imageOrigin() const;

    std::vector<Select> sources() const;
    // Both empty when the item has no sources or mediaSourceIndex lies outside them.
    std::vector<Select> audios() const;
    std::vector<Select> subtitles() const;
    SelectOptionModel *sourceOptions() { return &m_sourceOptions; }
    SelectOptionModel *audioOptions() { return &m_audioOptions; }
    SelectOptionModel *subtitleOptions() { return &m_subtitleOptions; }
    Q_SIGNAL void streamsChanged();
    // Each page makes its own value; none when the page has nothing to play.
    virtual std::optional<SelectedMedia> chosenMedia() const = 0;
    SelectedMedia selectedMediaValue() const { return chosenMedia().value_or(SelectedMedia{}); }
    bool hasSelectedMedia() const { return chosenMedia().has_value(); }
    Q_SIGNAL void selectedMediaChanged();
    virtual QString castTitle() const = 0;

    const PlaySetting &playSetting() const { return m_playSetting.record(); }
    PlaySettingObject *playSettingObject() { return &m_playSetting; }
    Q_SIGNAL void playSettingChanged();
    const MpvSetting &mpvSetting() const { return m_mpvSetting.record(); }
    MpvSettingObject *mpvSettingObject() { return &m_mpvSetting; }
    Q_SIGNAL void mpvSettingChanged();
    const LibrarySetting &librarySetting() const { return m_librarySetting; }
    bool enableMPV() const { return playSetting().enableMPV.value_or(true); }
    bool isLargeScreen() const;
    Q_SIGNAL void isLargeScreenChanged();
    kv::Callback backCallback() const { return m_backCallback; }

    ItemCache *itemCache() const { return m_items.data(); }

    // A route's "media" argument, when it is an item.
    static std::optional<EmbyItem> itemFrom(const QVariant &value);

protected:
    EmbyDetailController(QString id, LogCategory log, QObject *parent);

    // Run after updateData has taken a reloaded item.
    virtual QCoro::Task<> reloaded();

    // The card the page was opened from (the route's "media" argument, or the episode a tap
    // switched to) when it is the page's item: what it says of the item lets a load ask
    // beside the item for what the item's answer would otherwise decide. None otherwise.
    const EmbyItem *cardItem() const;
    // The playback info request for `itemId`, sent now; none without a playback client.
    std::optional<QCoro::Task<std::optional<PlaybackInfo>>> askPlaybackInfo(const QString &itemId);

    // Takes the item cache of the settings service, where loaded items are put and changed
    // flags reported, and shows what it knows of the page's item.
    void findItemCache();
    // The player and library setting copies of the store.
    void readSettings();
    // Binds the clients to the current server and lists its mirrors, choosing the first
    // default one; false without a current server.
    bool bindServer();
    // The flags of a loaded item's user data.
    void takeFlags(const EmbyItem &item);
    // Chooses the version whose name holds the library's preferred version (the last of
    // several).
    void choosePreferredVersion();
    // Throws when the item has sources and mediaSourceIndex lies outside them.
    void requireChosenSource() const;
    // Moves an audio or subtitle choice that lies outside the chosen version's streams to
    // its first stream, so the selectors show what the players are asked for. Nothing
    // changes while the chosen version is unknown (an item without sources yet).
    void keepStreamsInRange();
    // When the chosen version is a .strm file with playback info, opens it on the server
    // and takes the answer; true when that answer has streams for the version (the item
    // should be loaded again, without probing).
    QCoro::Task<bool> probeStrm(QString itemId);

    void setId(QString id);
    void setItem(EmbyItem item);
    void setApiState(APIState state);
    void setIsFavorite(bool value);
    void setIsPlayed(bool value);
    void setIndex(int *field, int value, void (EmbyDetailController::*changed)());
    void setPlaybackInfo(std::optional<PlaybackInfo> info);
    const MediaSource *chosenSource() const;

    static QString errorText(const std::exception &error);
    static void notify(const QString &titleKey, const QString &message);

    LogCategory m_log;
    PrefsService *m_prefs{nullptr};
    QPointer<EmbyAPI> m_embyApi;
    QPointer<PlayAPI> m_playApi;
    QPointer<ItemCache> m_items;

    QString m_id;
    EmbyItem m_item;
    std::optional<EmbyItem> m_card;
    APIState m_apiState{APIState::idle};
    std::optional<PlaybackInfo> m_playbackInfo;
    QString m_playUrl;
    bool m_isFavorite{false};
    bool m_isPlayed{false};
    int m_mediaSourceIndex{0};
    int m_audioIndex{0};
    int m_subtitleIndex{0};
    int m_mirrorIndex{0};
    std::vector<ServerMirror> m_mirrors;
    std::optional<Server> m_server;
    PlaySettingObject m_playSetting{
        [this](const PlaySetting::Changes &c) { savePlaySetting(playSetting().copyWith(c)); }};
    MpvSettingObject m_mpvSetting{[this](const MpvSetting::Changes &c) { saveMpvSetting(mpvSetting().copyWith(c)); }};
    LibrarySetting m_librarySetting{LibrarySetting::defaults()};
    kv::Callback m_backCallback;
    SelectOptionModel m_mirrorOptions;
    SelectOptionModel m_sourceOptions;
    SelectOptionModel m_audioOptions;
    SelectOptionModel m_subtitleOptions;
};
