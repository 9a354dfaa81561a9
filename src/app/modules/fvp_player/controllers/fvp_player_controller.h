#pragma once

#include "engine/gst_video_engine.h"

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
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class EmbyAPI;
class PlayAPI;
class PrefsService;

Q_DECLARE_LOGGING_CATEGORY(lcFvpPlayer)

// The libmpv player has records of the same names with other fields: these live in a
// namespace of their own so both players link into one program.
namespace fvp {

// One server stream of the chosen source, as the track menus offer it.
struct TrackSelect
{
    Q_GADGET
    Q_PROPERTY(QString displayTitle MEMBER displayTitle)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(int index MEMBER index)
    Q_PROPERTY(bool isExternal MEMBER isExternal)
    Q_PROPERTY(QString url MEMBER url)

public:
    QString displayTitle;
    QString title;
    int index{0};        // among the source's streams of its type
    bool isExternal{false};
    QString url;         // subtitles: the current server's address + DeliveryUrl

    friend bool operator==(const TrackSelect &, const TrackSelect &) = default;
};

using VideoInfo = ::VideoInfo;

} // namespace fvp

// The second player: plays one item of the current server on a GstVideoEngine
// (a new one per item, reinitialised at each track pick), reports the position to the
// server (start, every 3 s while playing, stop), moves through the season's episodes and
// holds what the screen shows.
//
// Route arguments: "playerSetting" (PlaySetting), "media" (SelectedMedia), "episodes",
// "onBack" (called with the last position in milliseconds), "site" (ServerMirror),
// "playBackinfo" (PlaybackInfo). Without "media" nothing plays.
class FvpPlayerController : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by FvpPlayerBinding")

public:
    using TrackSelect = fvp::TrackSelect;
    using VideoInfo = fvp::VideoInfo;

    Q_PROPERTY(GstVideoEngine *engineController READ engineController NOTIFY engineControllerChanged)
    Q_PROPERTY(VideoInfo videoInfo READ videoInfo NOTIFY videoInfoChanged)
    Q_PROPERTY(QString mediaSourceId READ mediaSourceId NOTIFY mediaSourceIdChanged)
    Q_PROPERTY(QString playSessionId READ playSessionId NOTIFY playSessionIdChanged)
    Q_PROPERTY(QString mediaId READ mediaId NOTIFY mediaIdChanged)
    Q_PROPERTY(int positionSeconds READ positionSeconds NOTIFY positionSecondsChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(int audioIndex READ audioIndex NOTIFY audioIndexChanged)
    Q_PROPERTY(int subtitleIndex READ subtitleIndex NOTIFY subtitleIndexChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
    Q_PROPERTY(bool initialized READ initialized NOTIFY initializedChanged)
    Q_PROPERTY(double videoWidth READ videoWidth NOTIFY videoSizeChanged)
    Q_PROPERTY(double videoHeight READ videoHeight NOTIFY videoSizeChanged)
    Q_PROPERTY(int videoFit READ videoFit WRITE setVideoFit NOTIFY videoFitChanged)
    Q_PROPERTY(double playRate READ playRate WRITE setPlayRate NOTIFY playRateChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY isFullscreenChanged)
    // The track menus: the chosen source's streams, each entry's value its index among them.
    Q_PROPERTY(TrackMenuModel *audioMenu READ audioMenu CONSTANT)
    Q_PROPERTY(TrackMenuModel *subtitleMenu READ subtitleMenu CONSTANT)
    Q_PROPERTY(ItemListModel *episodes READ episodeModel CONSTANT)
    Q_PROPERTY(QString videoKey READ videoKey NOTIFY videoKeyChanged)
    // The play request's type is "Episode" (the episode button shows).
    Q_PROPERTY(bool isEpisode READ isEpisode NOTIFY mediaChanged)
    // Why the start failed or the stream could not be opened (the engine's reason); empty
    // while there is no such error. Not empty, the screen shows the error view.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    // `arguments`: the play request, its route's arguments.
    FvpPlayerController(PrefsService *prefs, PlayAPI *playApi, EmbyAPI *embyApi, QVariantMap arguments = {},
                        QObject *parent = nullptr);
    ~FvpPlayerController() override;

    // Starts playback of the play request.
    void onInit() override;
    // Stops and frees the engine; then sends the stop report and calls onBack.
    void onClose() override;

    // The start-up, also with arguments given directly (tests).
    QCoro::Task<> start(QVariantMap arguments);
    QCoro::Task<> setupOrientation();
    QCoro::Task<> doPlay();
    QCoro::Task<> selectAudioTrack(int index);
    QCoro::Task<> selectSubtitle(int index);
    QCoro::Task<> switchMedia(QString id);
    Q_INVOKABLE void toggleFullscreen();

    QCoro::Task<> startRecordPosition(std::optional<std::chrono::microseconds> position = std::nullopt);
    QCoro::Task<> updateRecordPosition(std::function<void(std::chrono::microseconds)> callback);
    QCoro::Task<> stopRecordPosition(std::chrono::microseconds position);
    void jumpToNext(std::chrono::microseconds position);
    Q_INVOKABLE void playNext();
    Q_INVOKABLE void playPrevious();
    static std::optional<EmbyItem> findNextOrPreviousMediaId(const std::vector<EmbyItem> &episodes,
                                                             const QString &id, const QString &direction)
    {
        return playback::findNextOrPreviousMediaId(episodes, id, direction);
    }

    void setupAudio();
    void setupSubtitle();
    VideoInfo getVideoInfo() const;

    // QML forms.
    Q_INVOKABLE QCoro::QmlTask selectAudioTrackAsync(int index);
    Q_INVOKABLE QCoro::QmlTask selectSubtitleAsync(int index);
    Q_INVOKABLE QCoro::QmlTask switchMediaAsync(const QString &id);
    // A tap in the episode drawer: title := the episode's Name, then switchMedia with its Id.
    Q_INVOKABLE void pickEpisode(const EmbyItem &episode);
    // The error view's Refresh: opens the stream that failed again, with a new engine, or
    // starts again when the start failed before there was one.
    Q_INVOKABLE QCoro::QmlTask refresh();

    GstVideoEngine *engineController() const { return m_engine; }
    Q_SIGNAL void engineControllerChanged();
    const VideoInfo &videoInfo() const { return m_videoInfo; }
    QVariantMap videoInfoMap() const { return m_videoInfo.toMap(); }
    Q_SIGNAL void videoInfoChanged();
    QString mediaSourceId() const { return m_ids.mediaSourceId; }
    Q_SIGNAL void mediaSourceIdChanged();
    QString playSessionId() const { return m_ids.playSessionId; }
    Q_SIGNAL void playSessionIdChanged();
    QString mediaId() const { return m_ids.mediaId; }
    Q_SIGNAL void mediaIdChanged();
    int positionSeconds() const { return m_positionSeconds; }
    Q_SIGNAL void positionSecondsChanged();
    // Microseconds, as of the last initialisation.
    qint64 duration() const { return m_duration.count(); }
    Q_SIGNAL void durationChanged();
    int audioIndex() const { return m_audioIndex; }
    Q_SIGNAL void audioIndexChanged();
    int subtitleIndex() const { return m_subtitleIndex; }
    Q_SIGNAL void subtitleIndexChanged();
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    Q_SIGNAL void titleChanged();
    bool started() const { return m_started; }
    Q_SIGNAL void startedChanged();
    bool initialized() const { return m_initialized; }
    Q_SIGNAL void initializedChanged();
    double videoWidth() const { return m_videoWidth; }
    double videoHeight() const { return m_videoHeight; }
    Q_SIGNAL void videoSizeChanged();
    int videoFit() const { return m_videoFit; }
    void setVideoFit(int fit);
    Q_SIGNAL void videoFitChanged();
    double playRate() const { return m_playRate; }
    void setPlayRate(double rate);
    Q_SIGNAL void playRateChanged();
    double volume() const { return m_volume; }
    Q_SIGNAL void volumeChanged();
    bool isFullscreen() const { return m_isFullscreen; }
    Q_SIGNAL void isFullscreenChanged();
    const std::vector<TrackSelect> &audioSelects() const { return m_audioSelects; }
    const std::vector<TrackSelect> &subtitleSelects() const { return m_subtitleSelects; }
    TrackMenuModel *audioMenu() { return &m_audioMenu; }
    TrackMenuModel *subtitleMenu() { return &m_subtitleMenu; }
    Q_SIGNAL void audioSelectsChanged();
    Q_SIGNAL void subtitleSelectsChanged();
    const std::vector<EmbyItem> &episodes() const { return m_session.episodes(); }
    ItemListModel *episodeModel() { return &m_episodeModel; }
    QString videoKey() const { return m_videoKey; }
    Q_SIGNAL void videoKeyChanged();
    bool isEpisode() const;
    Q_SIGNAL void mediaChanged();
    QString errorText() const { return m_errorText; }
    Q_SIGNAL void errorTextChanged();

    const std::optional<SelectedMedia> &media() const { return m_media; }
    const std::optional<PlaySetting> &playerSetting() const { return m_playerSetting; }
    const std::optional<PlaybackInfo> &playBackinfo() const { return m_playBackinfo; }
    bool recordTimerActive() const { return m_session.scheduleActive(); }

private:
    // Initialises the engine; true once it has opened the stream. When it cannot, and it is
    // still the engine in use, its reason becomes errorText.
    QCoro::Task<bool> opened(QPointer<GstVideoEngine> engine);
    QCoro::Task<> reopen();
    void setErrorText(const QString &text);
    QCoro::Task<> onInitialized(QPointer<GstVideoEngine> engine);
    QCoro::Task<> initializeAndRun(QPointer<GstVideoEngine> engine);
    QCoro::Task<> openNewEngine(QPointer<GstVideoEngine> engine);
    QCoro::Task<> reinitialize();
    static QCoro::Task<> reportClose(QPointer<PlayAPI> api, playback::PlaybackIds ids, std::chrono::microseconds position,
                                     kv::Callback onBack);
    void listener();
    void attachListener();
    void detachListener();
    void cancelRecordTimer();
    void replaceEngine(GstVideoEngine *engine);
    ServerMirror playSite() const;
    const PlayMediaSource *chosenSource() const;
    std::vector<TrackSelect> trackSelects(const QString &type) const;
    void setStarted(bool started);
    void setPositionSeconds(int seconds);
    void setMediaId(const QString &id);
    void setSourceIds(const PlaybackInfo &info, int sourceIndex);
    void setVolumeValue(double volume);

    QPointer<PrefsService> m_prefs;
    QVariantMap m_arguments;
    QPointer<PlayAPI> m_playApi;
    QPointer<EmbyAPI> m_embyApi;
    playback::PlaybackSession m_session;
    TrackMenuModel m_audioMenu;
    TrackMenuModel m_subtitleMenu;
    ItemListModel m_episodeModel;

    std::optional<PlaySetting> m_playerSetting;
    std::optional<SelectedMedia> m_media;
    kv::Callback m_onBack;
    VideoInfo m_videoInfo;
    playback::PlaybackIds m_ids;
    int m_positionSeconds{0};
    std::chrono::microseconds m_duration{0};
    int m_audioIndex{0};
    int m_subtitleIndex{0};
    QString m_title;
    bool m_started{false};
    bool m_initialized{false};
    double m_videoWidth{0};
    double m_videoHeight{0};
    int m_videoFit{1};
    double m_playRate{1.0};
    double m_volume{0.5};
    bool m_isFullscreen{false};
    std::vector<TrackSelect> m_audioSelects;
    std::vector<TrackSelect> m_subtitleSelects;
    QPointer<GstVideoEngine> m_engine;
    int m_listenerId{0};
    bool m_completionReported{false};
    std::optional<ServerMirror> m_site;
    std::optional<PlaybackInfo> m_playBackinfo;
    QString m_videoKey;
    QString m_errorText;
    bool m_closed{false};
};

Q_DECLARE_METATYPE(fvp::TrackSelect)
