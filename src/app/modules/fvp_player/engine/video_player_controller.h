#pragma once

#include "subtitle_cues.h"

#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAudioOutput;
class QMediaPlayer;
class QNetworkAccessManager;
class QNetworkReply;

Q_DECLARE_LOGGING_CATEGORY(lcVideoPlayer)

// What the video player shows at one moment. Times in microseconds.
struct VideoPlayerValue
{
    struct Range
    {
        qint64 start{0};
        qint64 end{0};
    };

    qint64 position{0};
    qint64 duration{0};
    std::vector<Range> buffered;
    QSize size;
    bool isInitialized{false};
    bool isPlaying{false};
    bool isBuffering{false};
    bool isCompleted{false};
    double volume{1.0};
    double playbackSpeed{1.0};
    QString errorDescription;
};

// The second player's engine controller: one network stream played by Qt Multimedia
// (QMediaPlayer with an audio output; the GStreamer backend). It keeps a value of what it
// shows, calls its listeners on every change of that value, and draws into a VideoOutput
// given by attachVideoOutput (the view).
//
// initialize() (re)loads the stream and completes once it is ready to play; it can be run
// again on the same controller. Seeks are ignored before the first initialisation and held
// between zero and the duration; volumes are held between 0 and 1. After dispose() every
// command does nothing.
//
// HTTP headers are kept (httpHeaders) but Qt Multimedia 6.4 sends its own: the stream is
// requested with the backend's user agent. External subtitles are fetched here with those
// headers, read as SubRip, WebVTT or SubStation text, and shown as subtitleText.
class VideoPlayerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player controller")

    Q_PROPERTY(qint64 position READ position NOTIFY valueChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY valueChanged)
    Q_PROPERTY(qint64 bufferedEnd READ bufferedEnd NOTIFY valueChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY valueChanged)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY valueChanged)
    Q_PROPERTY(bool completed READ isCompleted NOTIFY valueChanged)
    Q_PROPERTY(bool initialized READ isInitialized NOTIFY valueChanged)
    Q_PROPERTY(double volume READ volume NOTIFY valueChanged)
    Q_PROPERTY(double playbackSpeed READ playbackSpeed NOTIFY valueChanged)
    Q_PROPERTY(QSize size READ size NOTIFY valueChanged)
    Q_PROPERTY(QString errorDescription READ errorDescription NOTIFY valueChanged)
    // The external subtitle's cue at the position; "" when none is loaded or between cues.
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged)
    // "subtitle.font.size" of the engine properties, 32 when unset or unreadable.
    Q_PROPERTY(double subtitleFontSize READ subtitleFontSize NOTIFY enginePropertiesChanged)

public:
    using Listener = std::function<void()>;

    VideoPlayerController(QUrl url, QHash<QString, QString> headers = {}, QObject *parent = nullptr);
    ~VideoPlayerController() override;

    // Completes with true once the stream is loaded (duration and size known as far as the
    // stream tells them), false when loading failed or the controller was disposed.
    QCoro::Task<bool> initialize();

    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    // To the key frame at or before `position` (microseconds).
    Q_INVOKABLE void seekTo(qint64 position);
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void setPlaybackSpeed(double speed);

    // Called on every change of the value, on the UI thread.
    int addListener(Listener listener);
    void removeListener(int id);

    void setEngineProperty(const QString &key, const QString &value);
    QString engineProperty(const QString &key) const { return m_properties.value(key); }

    // Fetches the file and shows its cues in place of the stream's own subtitles.
    void setExternalSubtitle(const QUrl &url);
    // The first index is made active; an empty list turns the kind off. Indexes beyond the
    // stream's tracks are ignored.
    void setActiveSubtitleTracks(const QList<int> &indexes);
    void setActiveAudioTracks(const QList<int> &indexes);

    // Stops and frees the engine. The object itself is deleted later with its owner.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // Draws into a Qt Quick VideoOutput (or any object with a videoSink).
    Q_INVOKABLE void attachVideoOutput(QObject *videoOutput);

    const VideoPlayerValue &value() const { return m_value; }
    QUrl dataSource() const { return m_url; }
    QHash<QString, QString> httpHeaders() const { return m_headers; }
    QUrl externalSubtitle() const { return m_subtitleUrl; }
    const std::vector<SubtitleCue> &subtitleCues() const { return m_cues; }
    int activeAudioTrack() const;
    int activeSubtitleTrack() const;
    int audioTrackCount() const;
    int subtitleTrackCount() const;

    qint64 position() const { return m_value.position; }
    qint64 duration() const { return m_value.duration; }
    qint64 bufferedEnd() const { return m_value.buffered.empty() ? 0 : m_value.buffered.back().end; }
    bool isPlaying() const { return m_value.isPlaying; }
    bool isBuffering() const { return m_value.isBuffering; }
    bool isCompleted() const { return m_value.isCompleted; }
    bool isInitialized() const { return m_value.isInitialized; }
    double volume() const { return m_value.volume; }
    double playbackSpeed() const { return m_value.playbackSpeed; }
    QSize size() const { return m_value.size; }
    QString errorDescription() const { return m_value.errorDescription; }
    QString subtitleText() const { return m_subtitleText; }
    double subtitleFontSize() const;

Q_SIGNALS:
    void valueChanged();
    void subtitleTextChanged();
    void enginePropertiesChanged();
    // An external subtitle was fetched and read (cue count), or failed (-1).
    void externalSubtitleLoaded(int cues);
    // Internal: a load ended (true: ready).
    void loadEnded(bool ok);

private:
    void connectPlayer();
    void refresh();
    void notify();
    void updateSubtitle();
    QSize videoSize() const;

    QUrl m_url;
    QHash<QString, QString> m_headers;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_audio;
    QPointer<QObject> m_videoOutput;
    VideoPlayerValue m_value;
    std::map<int, Listener> m_listeners;
    int m_nextListener{1};
    QHash<QString, QString> m_properties;
    bool m_loading{false};
    bool m_disposed{false};
    bool m_completedSeen{false};
    QList<int> m_wantedAudio;
    QList<int> m_wantedSubtitle;
    QUrl m_subtitleUrl;
    std::vector<SubtitleCue> m_cues;
    QString m_subtitleText;
    QNetworkAccessManager *m_network{nullptr};
    QPointer<QNetworkReply> m_subtitleReply;
};
