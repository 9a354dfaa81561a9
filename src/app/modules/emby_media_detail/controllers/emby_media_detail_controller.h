#pragma once

#include "api/api_state.h"
#include "components/item_list_model.h"
#include "models/emby_item.h"
#include "models/playback.h"
#include "models/server.h"
#include "models/settings.h"
#include "registry/service.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class EmbyAPI;
class EmbyFavoriteController;
class EmbyHomeController;
class PlayAPI;
class PrefsService;

Q_DECLARE_LOGGING_CATEGORY(lcEmbyMediaDetail)

// The state of the media detail page of one item that is not an episode (a film, a series,
// a video, a collection): the item, a series' seasons and next-up episodes, similar items,
// the playback info and play URL, the chosen mirror, version, audio and subtitle streams,
// the favourite and played flags, and the page's own copies of the player settings (never
// written back to the store).
//
// Made and registered by the page under the item's id (EmbyMediaDetailRegistration).
// onInit reads the current route's "media" argument; without a current server nothing is
// loaded and the state stays idle.
class EmbyMediaDetailController : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by EmbyMediaDetailView")

    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QVariant item READ itemValue NOTIFY itemChanged)
    Q_PROPERTY(APIStates::APIState apiState READ apiState NOTIFY apiStateChanged)
    Q_PROPERTY(QString playUrl READ playUrl NOTIFY playUrlChanged)
    // The PlaybackInfo last fetched; null until then and after a failed request.
    Q_PROPERTY(QVariant playbackInfo READ playbackInfoValue NOTIFY playbackInfoChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY isFavoriteChanged)
    Q_PROPERTY(bool isPlayed READ isPlayed NOTIFY isPlayedChanged)
    Q_PROPERTY(ItemListModel *similar READ similarModel CONSTANT)
    Q_PROPERTY(ItemListModel *nextUps READ nextUpsModel CONSTANT)
    Q_PROPERTY(ItemListModel *seasons READ seasonsModel CONSTANT)
    Q_PROPERTY(int mediaSourceIndex READ mediaSourceIndex NOTIFY mediaSourceIndexChanged)
    Q_PROPERTY(int audioIndex READ audioIndex NOTIFY audioIndexChanged)
    Q_PROPERTY(int subtitleIndex READ subtitleIndex NOTIFY subtitleIndexChanged)
    Q_PROPERTY(int mirrorIndex READ mirrorIndex NOTIFY mirrorIndexChanged)
    // Each mirror as {id, remark, scheme, host, port, isVisible, isDefault}.
    Q_PROPERTY(QVariantList mirrors READ mirrorsList NOTIFY mirrorsChanged)
    // The ServerMirror at mirrorIndex (the play button's site); null without mirrors.
    Q_PROPERTY(QVariant site READ siteValue NOTIFY mirrorIndexChanged)
    // Select options: the versions, and the chosen version's audio and subtitle streams.
    Q_PROPERTY(QVariantList sources READ sourcesList NOTIFY itemChanged)
    Q_PROPERTY(QVariantList audios READ audiosList NOTIFY streamsChanged)
    Q_PROPERTY(QVariantList subtitles READ subtitlesList NOTIFY streamsChanged)
    // A SelectedMedia, or null (a series without next-up episodes).
    Q_PROPERTY(QVariant selectedMedia READ selectedMediaValue NOTIFY selectedMediaChanged)
    Q_PROPERTY(QVariant playSetting READ playSettingValue NOTIFY playSettingChanged)
    Q_PROPERTY(QVariant mpvSetting READ mpvSettingValue NOTIFY mpvSettingChanged)
    // enableMPV of the playSetting copy, true when unset.
    Q_PROPERTY(bool enableMPV READ enableMPV NOTIFY playSettingChanged)
    // The cast title: a series' SeriesName when set, else the item's Name ("" when absent).
    Q_PROPERTY(QString castTitle READ castTitle NOTIFY itemChanged)
    // updateDataWhenBack as a callable for the players and the cast screen (onBack).
    Q_PROPERTY(QVariant backAction READ backAction CONSTANT)
    // The current server (a Server value for the people row's images); null without one.
    Q_PROPERTY(QVariant server READ serverValue CONSTANT)

public:
    explicit EmbyMediaDetailController(QString id, QObject *parent = nullptr);
    ~EmbyMediaDetailController() override;

    void onInit() override;
    void onClose() override;

    QCoro::Task<> fetchData(bool isFirst = true);
    QCoro::Task<> fetchPlayURL(QString itemId);
    QCoro::Task<> fetchSimilar();
    QCoro::Task<> fetchNextups();
    QCoro::Task<> fetchSeasons();
    QCoro::Task<> toggleFavorite();
    QCoro::Task<> togglePlayed();
    QCoro::Task<> updateData();
    // Reloads the item when the position is given and not zero (a number, or a
    // std::chrono duration); null or undefined do nothing.
    QCoro::Task<> updateDataWhenBack(QVariant position);

    void updatePlayUrl();
    void updateSubtitleIndex();
    Q_INVOKABLE void setMediaSourceIndex(int index);
    Q_INVOKABLE void setAudioIndex(int index);
    Q_INVOKABLE void setSubtitleIndex(int index);
    Q_INVOKABLE void setMirrorIndex(int index);
    void savePlaySetting(PlaySetting setting);
    void saveMpvSetting(MpvSetting setting);
    // QML forms: a PlaySetting or MpvSetting value; anything else is ignored.
    Q_INVOKABLE void savePlaySetting(const QVariant &setting);
    Q_INVOKABLE void saveMpvSetting(const QVariant &setting);

    // QML forms. refresh: fetchData (isFirst) and fetchSimilar, as the retry of the empty state.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE QCoro::QmlTask toggleFavoriteAsync();
    Q_INVOKABLE QCoro::QmlTask togglePlayedAsync();

    QString id() const { return m_id; }
    const EmbyItem &item() const { return m_item; }
    QVariant itemValue() const { return QVariant::fromValue(m_item); }
    Q_SIGNAL void itemChanged();
    APIState apiState() const { return m_apiState; }
    Q_SIGNAL void apiStateChanged();
    QString playUrl() const { return m_playUrl; }
    Q_SIGNAL void playUrlChanged();
    const std::optional<PlaybackInfo> &playbackInfo() const { return m_playbackInfo; }
    QVariant playbackInfoValue() const;
    Q_SIGNAL void playbackInfoChanged();
    bool isFavorite() const { return m_isFavorite; }
    Q_SIGNAL void isFavoriteChanged();
    bool isPlayed() const { return m_isPlayed; }
    Q_SIGNAL void isPlayedChanged();
    ItemListModel *similarModel() { return &m_similar; }
    ItemListModel *nextUpsModel() { return &m_nextUps; }
    ItemListModel *seasonsModel() { return &m_seasons; }
    const std::vector<EmbyItem> &similar() const { return m_similar.items(); }
    const std::vector<EmbyItem> &nextUps() const { return m_nextUps.items(); }
    const std::vector<EmbyItem> &seasons() const { return m_seasons.items(); }
    int mediaSourceIndex() const { return m_mediaSourceIndex; }
    Q_SIGNAL void mediaSourceIndexChanged();
    int audioIndex() const { return m_audioIndex; }
    Q_SIGNAL void audioIndexChanged();
    int subtitleIndex() const { return m_subtitleIndex; }
    Q_SIGNAL void subtitleIndexChanged();
    int mirrorIndex() const { return m_mirrorIndex; }
    Q_SIGNAL void mirrorIndexChanged();
    const std::vector<ServerMirror> &mirrors() const { return m_mirrors; }
    QVariantList mirrorsList() const;
    Q_SIGNAL void mirrorsChanged();
    QVariant siteValue() const;

    std::vector<Select> sources() const;
    // Both empty when the item has no sources or mediaSourceIndex lies outside them.
    std::vector<Select> audios() const;
    std::vector<Select> subtitles() const;
    QVariantList sourcesList() const;
    QVariantList audiosList() const;
    QVariantList subtitlesList() const;
    Q_SIGNAL void streamsChanged();
    std::optional<SelectedMedia> selectedMedia() const;
    QVariant selectedMediaValue() const;
    Q_SIGNAL void selectedMediaChanged();

    const PlaySetting &playSetting() const { return m_playSetting; }
    QVariant playSettingValue() const { return QVariant::fromValue(m_playSetting); }
    Q_SIGNAL void playSettingChanged();
    const MpvSetting &mpvSetting() const { return m_mpvSetting; }
    QVariant mpvSettingValue() const { return QVariant::fromValue(m_mpvSetting); }
    Q_SIGNAL void mpvSettingChanged();
    const LibrarySetting &librarySetting() const { return m_librarySetting; }
    bool enableMPV() const { return m_playSetting.enableMPV.value_or(true); }
    QString castTitle() const;
    QVariant backAction() const { return m_backAction; }
    QVariant serverValue() const;

    EmbyHomeController *homeController() const;
    bool hasFavoriteUpdate() const { return !m_favorites.isNull(); }

    // The page should be built again (the end of each load, a toggle).
    Q_SIGNAL void rebuildRequested();
    // Emitted when a fetchData run has ended, whatever its outcome (tests, diagnostics).
    Q_SIGNAL void dataLoaded();
    // Emitted at the end of every updateData.
    Q_SIGNAL void updated();

private:
    QCoro::Task<> load(bool isFirst, bool probe);
    void setItem(EmbyItem item);
    void setApiState(APIState state);
    void setIsFavorite(bool value);
    void setIsPlayed(bool value);
    void setIndex(int *field, int value, void (EmbyMediaDetailController::*changed)());
    void setPlaybackInfo(std::optional<PlaybackInfo> info);
    const MediaSource *chosenSource() const;

    PrefsService *m_prefs{nullptr};
    QPointer<EmbyAPI> m_embyApi;
    QPointer<PlayAPI> m_playApi;
    QPointer<EmbyHomeController> m_homeController;
    QPointer<EmbyFavoriteController> m_favorites;

    QString m_id;
    EmbyItem m_item;
    PlaySetting m_playSetting{PlaySetting::defaults()};
    MpvSetting m_mpvSetting{MpvSetting::defaults()};
    LibrarySetting m_librarySetting{LibrarySetting::defaults()};
    QString m_playUrl;
    std::optional<PlaybackInfo> m_playbackInfo;
    bool m_isFavorite{false};
    bool m_isPlayed{false};
    ItemListModel m_similar;
    ItemListModel m_nextUps;
    ItemListModel m_seasons;
    int m_mediaSourceIndex{0};
    int m_audioIndex{0};
    int m_subtitleIndex{0};
    APIState m_apiState{APIState::idle};
    int m_mirrorIndex{0};
    std::vector<ServerMirror> m_mirrors;
    std::optional<Server> m_server;
    QVariant m_backAction;
};
