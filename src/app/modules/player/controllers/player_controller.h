#pragma once

#include "mpv/mpv_player.h"
#include "mpv/mpv_video.h"

#include "components/models/item_list_model.h"
#include "models/emby_item.h"
#include "models/playback.h"
#include "models/server.h"
#include "models/settings.h"
#include "registry/service.h"
#include "router/callback.h"
#include "service/playback_session.h"
#include "track_menu_model.h"
#include "video_info.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EmbyAPI;
class PlayAPI;
class PrefsService;

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

// One server stream offered in a track menu.
struct TrackSelect
{
    Q_GADGET
    Q_PROPERTY(QString displayTitle MEMBER displayTitle)
    Q_PROPERTY(QString title MEMBER title)

public:
    QString displayTitle; // DisplayTitle, "" when absent
    QString title;        // Title, "" when absent

    friend bool operator==(const TrackSelect &, const TrackSelect &) = default;
};

// The controller of "/player": plays one film or episode through libmpv, mirrors the
// engine's tracks, reports the position to the server and moves through the season.
class PlayerController : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by PlayerBinding")

    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(int videoFit READ videoFit WRITE setVideoFit NOTIFY videoFitChanged)
    Q_PROPERTY(double playRate READ playRate NOTIFY playRateChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool enableLibass READ enableLibass NOTIFY enableLibassChanged)
    Q_PROPERTY(double subtitleFontsize READ subtitleFontsize NOTIFY subtitleStyleChanged)
    Q_PROPERTY(bool subtitleFontBold READ subtitleFontBold NOTIFY subtitleStyleChanged)
    Q_PROPERTY(bool subtitleBackground READ subtitleBackground NOTIFY subtitleStyleChanged)
    Q_PROPERTY(int orientation READ orientation NOTIFY orientationChanged)
    // The track menus: the engine's tracks, named after the server's streams.
    Q_PROPERTY(TrackMenuModel *audioMenu READ audioMenu CONSTANT)
    Q_PROPERTY(TrackMenuModel *subtitleMenu READ subtitleMenu CONSTANT)
    Q_PROPERTY(int audioTrackIndex READ audioTrackIndex NOTIFY audioTrackIndexChanged)
    Q_PROPERTY(int subtitleTrackIndex READ subtitleTrackIndex NOTIFY subtitleTrackIndexChanged)
    Q_PROPERTY(QString mediaId READ mediaId NOTIFY mediaIdChanged)
    Q_PROPERTY(QString mediaSourceId READ mediaSourceId NOTIFY idsChanged)
    Q_PROPERTY(QString playSessionId READ playSessionId NOTIFY idsChanged)
    Q_PROPERTY(ItemListModel *episodes READ episodeModel CONSTANT)
    Q_PROPERTY(VideoInfo videoInfo READ videoInfo NOTIFY videoInfoChanged)
    // The picture's display size from the engine's video parameters; empty until known.
    Q_PROPERTY(QSizeF videoSize READ videoSize NOTIFY videoParamsChanged)
    Q_PROPERTY(MpvPlayer *player READ player NOTIFY playerChanged)
    Q_PROPERTY(MpvVideo *videoController READ videoController NOTIFY playerChanged)
    Q_PROPERTY(SelectedMedia media READ media NOTIFY requestChanged)
    Q_PROPERTY(bool isEpisode READ isEpisode NOTIFY requestChanged)
    // The subtitle style of the settings record in force (not the observable copies):
    // absent fields read as false, false and 32.
    Q_PROPERTY(bool settingSubtitleBackground READ settingSubtitleBackground NOTIFY requestChanged)
    Q_PROPERTY(bool settingSubtitleFontBold READ settingSubtitleFontBold NOTIFY requestChanged)
    Q_PROPERTY(double settingSubtitleFontsize READ settingSubtitleFontsize NOTIFY requestChanged)

public:
    enum Orientation { Portrait, Landscape };
    Q_ENUM(Orientation)

    using PositionCallback = std::function<void(std::chrono::microseconds)>;

    // Frame threads for libmpv's software decoder, by the picture size the server reports
    // (0 when unknown). Each thread holds pictures of its own, and libmpv's own choice
    // (processors + 1) is more than a picture up to full HD needs to keep up: 4 threads up to
    // 1280 x 720, 6 up to 1920 x 1088, never more than processors + 1. 0 leaves the choice to
    // libmpv: the size is unknown or larger.
    static int decoderThreads(qint64 width, qint64 height, int processors);
    // A track menu's entries: "auto" and "no" by id, then the server's streams by position
    // (none without server streams); an engine track past the server's list shows its own
    // title, else its id. Each entry's value is its track's position in `tracks`.
    static std::vector<TrackMenuRow> menuRows(const QList<MpvTrack> &tracks, const std::vector<TrackSelect> &selects);

    // `arguments`: the play request, its route's arguments.
    PlayerController(PrefsService *prefs, PlayAPI *playApi, EmbyAPI *embyApi, QVariantMap arguments = {},
                     QObject *parent = nullptr);
    ~PlayerController() override;

    // Starts playback of the play request (start()).
    void onInit() override;
    // Restores the screen mode, stops the timer, releases the player, then sends the stop
    // report and calls onBack with the position in milliseconds (null when the engine was
    // never created).
    void onClose() override;

    // The start-up of onInit; completes when it ends.
    QCoro::Task<> start();
    QCoro::Task<> setupOrientation();
    // Creates the engine and its video output; throws when libmpv fails.
    void initPlayer();
    // Opens the current item; throws on failure.
    QCoro::Task<> doPlay();
    // doPlay under the start-up guard: a failure sets errorText (the error view's refresh).
    QCoro::Task<> retry();
    Q_INVOKABLE QCoro::QmlTask refresh();
    void setupListener();
    std::vector<TrackSelect> getTrackSelects(const QString &type, int sourceIndex) const;
    VideoInfo getVideoInfo() const;

    void selectAudioTrack(const MpvTrack &track);
    void selectSubtitle(const MpvTrack &track);
    // Sets entry `index` of the engine's list of that kind on the engine, then stores it.
    Q_INVOKABLE void pickAudioTrack(int index);
    Q_INVOKABLE void pickSubtitleTrack(int index);
    Q_INVOKABLE void selectPlayRate(double rate);
    // selectPlayRate, then the engine's rate.
    Q_INVOKABLE void changePlayRate(double rate);
    QCoro::Task<> switchMedia(QString id);
    // Sets the title to the episode's Name, then switches to it (the episode drawer).
    Q_INVOKABLE void playEpisode(const EmbyItem &episode);
    Q_INVOKABLE void playNext();
    Q_INVOKABLE void playPrevious();

    QCoro::Task<> startRecordPosition(std::optional<std::chrono::microseconds> position = std::nullopt);
    QCoro::Task<> updateRecordPosition(PositionCallback callback);
    QCoro::Task<> stopRecordPosition(std::chrono::microseconds position);
    void jumpToNext(std::chrono::microseconds position);

    // State.
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool started() const { return m_started; }
    QString errorText() const { return m_errorText; }
    int videoFit() const { return m_videoFit; }
    void setVideoFit(int fit);
    double playRate() const { return m_playRate; }
    double volume() const { return m_volume; }
    bool enableLibass() const { return m_enableLibass; }
    double subtitleFontsize() const { return m_subtitleFontsize; }
    bool subtitleFontBold() const { return m_subtitleFontBold; }
    bool subtitleBackground() const { return m_subtitleBackground; }
    int orientation() const { return m_orientation; }
    std::optional<Orientation> originOrientation() const { return m_originOrientation; }
    const QList<MpvTrack> &audioTracks() const { return m_audioTracks; }
    const QList<MpvTrack> &subtitleTracks() const { return m_subtitleTracks; }
    int audioTrackIndex() const { return m_audioTrackIndex; }
    int subtitleTrackIndex() const { return m_subtitleTrackIndex; }
    QString mediaId() const { return m_ids.mediaId; }
    QString mediaSourceId() const { return m_ids.mediaSourceId; }
    QString playSessionId() const { return m_ids.playSessionId; }
    const std::vector<EmbyItem> &episodes() const { return m_session.episodes(); }
    const VideoInfo &videoInfo() const { return m_videoInfo; }
    QVariantMap videoParams() const { return m_videoParams; }
    QSizeF videoSize() const;
    const std::vector<TrackSelect> &subtitleSelects() const { return m_subtitleSelects; }
    const std::vector<TrackSelect> &audioSelects() const { return m_audioSelects; }
    MpvPlayer *player() const { return m_player.get(); }
    MpvVideo *videoController() const { return m_videoController.get(); }
    const SelectedMedia &media() const { return m_media; }
    bool isEpisode() const { return m_media.type == QLatin1String("Episode"); }
    const std::optional<MpvSetting> &playerSetting() const { return m_playerSetting; }
    const std::optional<ServerMirror> &site() const { return m_site; }
    const std::optional<PlaybackInfo> &playBackinfo() const { return m_playBackinfo; }
    bool settingSubtitleBackground() const;
    bool settingSubtitleFontBold() const;
    double settingSubtitleFontsize() const;
    // The start position of the last opening (tests, diagnostics).
    std::chrono::microseconds lastStart() const { return m_lastStart; }

    TrackMenuModel *audioMenu() { return &m_audioMenu; }
    TrackMenuModel *subtitleMenu() { return &m_subtitleMenu; }
    ItemListModel *episodeModel() { return &m_episodeModel; }

signals:
    void titleChanged();
    void startedChanged();
    void errorTextChanged();
    void videoFitChanged();
    void playRateChanged();
    void volumeChanged();
    void enableLibassChanged();
    void subtitleStyleChanged();
    void orientationChanged();
    void audioTrackIndexChanged();
    void subtitleTrackIndexChanged();
    void mediaIdChanged();
    void idsChanged();
    void videoInfoChanged();
    void videoParamsChanged();
    void playerChanged();
    // The play request was read (media, settings record).
    void requestChanged();

private:
    QCoro::Task<> applyTracks(QList<MpvTrack> audio, QList<MpvTrack> subtitles, int audioChoice,
                              int subtitleChoice);
    QCoro::Task<> onCompleted();
    void onTracks(const QList<MpvTrack> &audio, QList<MpvTrack> subtitles);
    // Adds the external subtitle streams of the chosen source to the engine; the track
    // events of the wait are held back, so the choice is applied once to the whole list.
    QCoro::Task<> addExternalSubtitles();
    // The engine's subtitle list in the order of the source's subtitle streams.
    QList<MpvTrack> inSourceOrder(QList<MpvTrack> tracks) const;
    const std::vector<MediaStream> *chosenStreams() const;
    // A new item's first full track list shifts the stored indexes once.
    void expectNewTracks();
    void onTick();
    void setErrorText(const QString &text);
    void setIds(const QString &mediaSourceId, const QString &playSessionId);
    void setMediaId(const QString &id);
    void setSelects(int sourceIndex);
    void updateMenus();
    ServerMirror currentSite() const;

    PrefsService *m_prefs;
    QVariantMap m_arguments;
    QPointer<PlayAPI> m_playApi;
    QPointer<EmbyAPI> m_embyApi;

    std::optional<MpvSetting> m_playerSetting;
    SelectedMedia m_media;
    kv::Callback m_onBack;
    std::unique_ptr<MpvVideo> m_videoController;
    std::unique_ptr<MpvPlayer> m_player;
    int m_orientation{Portrait};
    std::optional<Orientation> m_originOrientation;
    QList<MpvTrack> m_audioTracks{MpvTrack::automatic()};
    QList<MpvTrack> m_subtitleTracks{MpvTrack::automatic()};
    playback::PlaybackIds m_ids;
    int m_audioTrackIndex{0};
    int m_subtitleTrackIndex{0};
    // The stream positions the indexes are shifted from at each new item: the play request's,
    // then the user's last pick.
    int m_audioWanted{0};
    int m_subtitleWanted{0};
    bool m_audioShifted{false};
    bool m_subtitleShifted{false};
    bool m_holdTracks{false};
    double m_playRate{1.0};
    double m_subtitleFontsize{16};
    bool m_subtitleFontBold{false};
    bool m_subtitleBackground{false};
    QString m_errorText;
    QString m_title;
    bool m_started{false};
    int m_videoFit{1};
    double m_volume{50};
    bool m_enableLibass{false};
    std::optional<ServerMirror> m_site;
    std::optional<PlaybackInfo> m_playBackinfo;
    VideoInfo m_videoInfo;
    QVariantMap m_videoParams;
    std::vector<TrackSelect> m_subtitleSelects;
    std::vector<TrackSelect> m_audioSelects;

    playback::PlaybackSession m_session;
    TrackMenuModel m_audioMenu;
    TrackMenuModel m_subtitleMenu;
    ItemListModel m_episodeModel;
    QList<QMetaObject::Connection> m_listeners;
    std::chrono::microseconds m_lastStart{0};
    bool m_closed{false};
};

Q_DECLARE_METATYPE(TrackSelect)
