#pragma once

#include "subtitle_cues.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVideoFrame>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class QVideoSink;

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;
typedef struct _GstSample GstSample;
struct GstCallbacks;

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

// The second player's engine: one network stream played by a GStreamer playbin of its own.
// The HTTP source gets the headers ("user-agent" and any others) through source-setup;
// video frames leave the pipeline through an appsink and are handed to the QVideoSink of the
// view's VideoOutput on the UI thread; bus messages are drained on the UI thread, so the
// value and the listeners only ever change there. The position published is the one the
// pipeline answers to a query, never a seek's target.
//
// initialize() (re)loads the stream and completes once it has prerolled; it can be run again
// on the same engine. Seeks are flushing key-frame seeks, ignored before the first
// initialisation and held between zero and the duration; volumes are held between 0 and 1.
// dispose() takes the pipeline to NULL and waits for it, so no streaming thread outlives it;
// after that every command does nothing.
//
// External subtitles are fetched here with the stream's headers, read as SubRip, WebVTT or
// SubStation text, and shown as subtitleText.
class GstVideoEngine : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player controller")

    // Microseconds, as doubles (exact to 2^53): QML's tools know no 64-bit integer type.
    Q_PROPERTY(double position READ positionValue NOTIFY valueChanged)
    Q_PROPERTY(double duration READ durationValue NOTIFY valueChanged)
    Q_PROPERTY(double bufferedEnd READ bufferedEndValue NOTIFY valueChanged)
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

    GstVideoEngine(QUrl url, QHash<QString, QString> headers = {}, QObject *parent = nullptr);
    ~GstVideoEngine() override;

    // Completes with true once the stream has prerolled (duration and size known as far as
    // the stream tells them), false when loading failed or the engine was disposed.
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

    // Takes the pipeline to NULL, waits for it and frees it. The object itself is deleted
    // later with its owner.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // Draws into a Qt Quick VideoOutput (or any object with a videoSink); null detaches.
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
    // Frames handed to the view since the last initialisation, and the time from the start
    // of that initialisation to the first of them (-1 before it).
    qint64 framesShown() const { return m_framesShown; }
    qint64 firstFrameMs() const { return m_firstFrameMs; }

    qint64 position() const { return m_value.position; }
    qint64 duration() const { return m_value.duration; }
    qint64 bufferedEnd() const { return m_value.buffered.empty() ? 0 : m_value.buffered.back().end; }
    double positionValue() const { return double(position()); }
    double durationValue() const { return double(duration()); }
    double bufferedEndValue() const { return double(bufferedEnd()); }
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
    // The first frame after an initialisation reached the UI thread.
    void firstFrame();
    // Internal: a load ended (true: ready).
    void loadEnded(bool ok);

private:
    struct SourceHeaders;

    bool buildPipeline();
    void destroyPipeline();
    void drainBus();
    void handleMessage(GstMessage *message);
    void finishLoad(bool ok);
    void refresh();
    void notify();
    void updateSubtitle();
    void applyTracks();
    void seekPipeline(qint64 position, double rate, bool accurate);
    void setPipelinePlaying(bool playing);
    QSize negotiatedSize() const;
    // Streaming thread: copies the sample into a frame and hands it over.
    void takeSample(GstSample *sample);
    void deliverFrame();

    friend struct GstCallbacks;

    QUrl m_url;
    QHash<QString, QString> m_headers;
    std::unique_ptr<SourceHeaders> m_sourceHeaders;
    GstElement *m_pipeline{nullptr};
    GstElement *m_videoSink{nullptr};
    GstBus *m_bus{nullptr};
    std::atomic<bool> m_drainPosted{false};
    QTimer *m_poll{nullptr};
    QPointer<QVideoSink> m_sink;
    // The last frame shown, for an output attached while paused.
    QVideoFrame m_lastFrame;
    VideoPlayerValue m_value;
    std::map<int, Listener> m_listeners;
    int m_nextListener{1};
    QHash<QString, QString> m_properties;
    bool m_loading{false};
    bool m_disposed{false};
    // The pipeline was paused for buffering while playback is wanted.
    bool m_heldForBuffering{false};
    QList<int> m_wantedAudio;
    // Absent: the stream's own choice; empty: subtitles off.
    std::optional<QList<int>> m_wantedSubtitle;
    QUrl m_subtitleUrl;
    std::vector<SubtitleCue> m_cues;
    QString m_subtitleText;
    QNetworkAccessManager *m_network{nullptr};
    QPointer<QNetworkReply> m_subtitleReply;

    // Between the streaming thread and the UI thread.
    QMutex m_frameMutex;
    QVideoFrame m_pendingFrame;
    bool m_framePosted{false};

    QElapsedTimer m_loadClock;
    qint64 m_framesShown{0};
    qint64 m_firstFrameMs{-1};
};
