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

Q_DECLARE_LOGGING_CATEGORY(lcEmbyEpisodeDetail)

// The state of the episode page: the episode, its season's episodes, the chosen version,
// audio and subtitle streams and mirror, the play URL, the favourite and played flags, and
// the page's own copies of the player settings (never written back to the store).
//
// Registered by the page under the route's id; onInit reads the current route ("id"
// parameter, "media" argument). Without the id parameter, or without a current server,
// nothing is loaded.
class EmbyEpisodeDetailController : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by EmbyEpisodeDetailView")

    Q_PROPERTY(QString id READ id NOTIFY idChanged)
    Q_PROPERTY(QVariant item READ itemValue NOTIFY itemChanged)
    Q_PROPERTY(ItemListModel *episodes READ episodesModel CONSTANT)
    Q_PROPERTY(int episodeIndex READ episodeIndex NOTIFY episodeIndexChanged)
    Q_PROPERTY(APIStates::APIState apiState READ apiState NOTIFY apiStateChanged)
    Q_PROPERTY(QVariant playbackInfo READ playbackInfoValue NOTIFY playbackInfoChanged)
    Q_PROPERTY(QString playUrl READ playUrl NOTIFY playUrlChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY isFavoriteChanged)
    Q_PROPERTY(bool isPlayed READ isPlayed NOTIFY isPlayedChanged)
    Q_PROPERTY(int mediaSourceIndex READ mediaSourceIndex NOTIFY mediaSourceIndexChanged)
    Q_PROPERTY(int audioIndex READ audioIndex NOTIFY audioIndexChanged)
    Q_PROPERTY(int subtitleIndex READ subtitleIndex NOTIFY subtitleIndexChanged)
    Q_PROPERTY(int mirrorIndex READ mirrorIndex NOTIFY mirrorIndexChanged)
    // Each mirror as {id, remark, scheme, host, port, isVisible, isDefault}.
    Q_PROPERTY(QVariantList mirrors READ mirrorsList NOTIFY mirrorsChanged)
    // The ServerMirror at mirrorIndex (the play button's site); null without mirrors.
    Q_PROPERTY(QVariant site READ siteValue NOTIFY siteChanged)
    // Select options of the versions and of the chosen version's audio and subtitle streams.
    Q_PROPERTY(QVariantList sources READ sourcesList NOTIFY itemChanged)
    Q_PROPERTY(QVariantList audios READ audiosList NOTIFY streamsChanged)
    Q_PROPERTY(QVariantList subtitles READ subtitlesList NOTIFY streamsChanged)
    Q_PROPERTY(QVariant selectedMedia READ selectedMediaValue NOTIFY selectedMediaChanged)
    Q_PROPERTY(QVariant playSetting READ playSettingValue NOTIFY playSettingChanged)
    Q_PROPERTY(QVariant mpvSetting READ mpvSettingValue NOTIFY mpvSettingChanged)
    // enableMPV of the playSetting copy, true when unset.
    Q_PROPERTY(bool enableMPV READ enableMPV NOTIFY playSettingChanged)
    // The cast title: the item's Name, "" when absent.
    Q_PROPERTY(QString castTitle READ castTitle NOTIFY itemChanged)
    // updateDataWhenBack as a callable for the players and the cast screen (onBack).
    Q_PROPERTY(QVariant backAction READ backAction CONSTANT)
    Q_PROPERTY(bool isLargeScreen READ isLargeScreen CONSTANT)
    // The current server as read at onInit (the people row's images); null without one.
    Q_PROPERTY(QVariant server READ serverValue NOTIFY mirrorsChanged)

public:
    explicit EmbyEpisodeDetailController(QString id, QObject *parent = nullptr);
    ~EmbyEpisodeDetailController() override;

    void onInit() override;
    void onClose() override;

    QCoro::Task<> fetchData(bool isFirst = true);
    QCoro::Task<> fetchEpisodes();
    QCoro::Task<> fetchPlayURL();
    QCoro::Task<> toggleFavorite();
    QCoro::Task<> togglePlayed();
    QCoro::Task<> updateData();
    // Reloads when the position is given and not zero (milliseconds, or a std::chrono duration).
    QCoro::Task<> updateDataWhenBack(QVariant position);

    void updatePlayUrl();
    void updateSubtitleIndex();
    Q_INVOKABLE void setMediaSourceIndex(int index);
    Q_INVOKABLE void setAudioIndex(int index);
    Q_INVOKABLE void setSubtitleIndex(int index);
    Q_INVOKABLE void setMirrorIndex(int index);
    Q_INVOKABLE void selectEpisodes(int index);
    void changeEpisode(EmbyItem episode);
    Q_INVOKABLE void changeEpisode(const QVariant &episode);
    void savePlaySetting(PlaySetting setting);
    void saveMpvSetting(MpvSetting setting);
    Q_INVOKABLE void savePlaySetting(const QVariant &setting);
    Q_INVOKABLE void saveMpvSetting(const QVariant &setting);

    // QML forms.
    Q_INVOKABLE QCoro::QmlTask fetchDataAsync();
    Q_INVOKABLE QCoro::QmlTask toggleFavoriteAsync();
    Q_INVOKABLE QCoro::QmlTask togglePlayedAsync();

    QString id() const { return m_id; }
    Q_SIGNAL void idChanged();
    const EmbyItem &item() const { return m_item; }
    QVariant itemValue() const { return QVariant::fromValue(m_item); }
    Q_SIGNAL void itemChanged();
    ItemListModel *episodesModel() { return &m_episodes; }
    const std::vector<EmbyItem> &episodes() const { return m_episodes.items(); }
    int episodeIndex() const { return m_episodeIndex; }
    Q_SIGNAL void episodeIndexChanged();
    APIState apiState() const { return m_apiState; }
    Q_SIGNAL void apiStateChanged();
    const std::optional<PlaybackInfo> &playbackInfo() const { return m_playbackInfo; }
    QVariant playbackInfoValue() const;
    Q_SIGNAL void playbackInfoChanged();
    QString playUrl() const { return m_playUrl; }
    Q_SIGNAL void playUrlChanged();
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
    QVariantList mirrorsList() const;
    Q_SIGNAL void mirrorsChanged();
    QVariant siteValue() const;
    QVariant serverValue() const { return m_server ? QVariant::fromValue(*m_server) : QVariant(); }
    Q_SIGNAL void siteChanged();

    std::vector<Select> sources() const;
    // Both empty when the item has no sources or mediaSourceIndex lies outside them.
    std::vector<Select> audios() const;
    std::vector<Select> subtitles() const;
    QVariantList sourcesList() const;
    QVariantList audiosList() const;
    QVariantList subtitlesList() const;
    Q_SIGNAL void streamsChanged();
    SelectedMedia selectedMedia() const;
    QVariant selectedMediaValue() const { return QVariant::fromValue(selectedMedia()); }
    Q_SIGNAL void selectedMediaChanged();

    const PlaySetting &playSetting() const { return m_playSetting; }
    QVariant playSettingValue() const { return QVariant::fromValue(m_playSetting); }
    Q_SIGNAL void playSettingChanged();
    const MpvSetting &mpvSetting() const { return m_mpvSetting; }
    QVariant mpvSettingValue() const { return QVariant::fromValue(m_mpvSetting); }
    Q_SIGNAL void mpvSettingChanged();
    const LibrarySetting &librarySetting() const { return m_librarySetting; }
    bool enableMPV() const { return m_playSetting.enableMPV.value_or(true); }
    QString castTitle() const { return m_item.Name.value_or(QString()); }
    QVariant backAction() const { return m_backAction; }
    // The store key isLargeScreen, read now.
    bool isLargeScreen() const;

    EmbyHomeController *homeController() const;
    bool hasFavoriteUpdate() const { return !m_favorites.isNull(); }

    // Emitted when a load of fetchData has ended, whatever its outcome (tests, diagnostics).
    Q_SIGNAL void dataLoaded();
    // Emitted at the end of every updateData.
    Q_SIGNAL void updated();

private:
    QCoro::Task<> load(bool isFirst, bool probe);
    void setItem(EmbyItem item);
    void setApiState(APIState state);
    void setIsFavorite(bool value);
    void setIsPlayed(bool value);
    void setIndex(int *field, int value, void (EmbyEpisodeDetailController::*changed)());
    void setPlaybackInfo(std::optional<PlaybackInfo> info);
    void setEpisodeIndex(int index);
    const MediaSource *chosenSource() const;
    // Throws when the item has sources and mediaSourceIndex lies outside them.
    void requireChosenSource() const;

    PrefsService *m_prefs{nullptr};
    QPointer<EmbyAPI> m_embyApi;
    QPointer<PlayAPI> m_playApi;
    QPointer<EmbyHomeController> m_homeController;
    QPointer<EmbyFavoriteController> m_favorites;

    QString m_id;
    EmbyItem m_item;
    ItemListModel m_episodes;
    int m_episodeIndex{0};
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
    PlaySetting m_playSetting{PlaySetting::defaults()};
    MpvSetting m_mpvSetting{MpvSetting::defaults()};
    LibrarySetting m_librarySetting{LibrarySetting::defaults()};
    QVariant m_backAction;
};
