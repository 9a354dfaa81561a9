#pragma once

#include "gst_engine_backend.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>

#include <atomic>
#include <memory>
#include <optional>

class QNetworkRequest;
class QTimer;
class QVideoSink;

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;
typedef struct _GstSample GstSample;
struct GstCallbacks;

Q_DECLARE_LOGGING_CATEGORY(lcVideoPlayer)

// The GStreamer side of the second player's engine (GstVideoEngine forwards to it): one
// network stream played by a playbin of its own. The HTTP source gets the headers
// ("user-agent" and any others) through source-setup; video frames leave the pipeline
// through an appsink and are handed to the QVideoSink of the view's VideoOutput on the UI
// thread; bus messages are drained on the UI thread, so the value only ever changes there.
// The position published is the one the pipeline answers to a query, never a seek's target.
// External subtitles are fetched here with the stream's headers, through the program's one HTTP
// exchange, which the library links a copy of.
class GstPlaybin : public QObject, public GstEngineBackend
{
    Q_OBJECT

public:
    GstPlaybin(QUrl url, QHash<QString, QString> headers, GstEngineEvents *events);
    ~GstPlaybin() override;

    QCoro::Task<bool> initialize() override;
    void play() override;
    void pause() override;
    void seekTo(qint64 position) override;
    void setVolume(double volume) override;
    void setPlaybackSpeed(double speed) override;
    void setEngineProperty(const QString &key, const QString &value) override;
    QString engineProperty(const QString &key) const override { return m_properties.value(key); }
    void setExternalSubtitle(const QUrl &url) override;
    void setActiveSubtitleTracks(const QList<int> &indexes) override;
    void setActiveAudioTracks(const QList<int> &indexes) override;
    void dispose() override;
    void release() override;
    bool isDisposed() const override { return m_disposed; }
    void attachVideoOutput(QObject *videoOutput) override;

    const VideoPlayerValue &value() const override { return m_value; }
    QUrl externalSubtitle() const override { return m_subtitleUrl; }
    const std::vector<SubtitleCue> &subtitleCues() const override { return m_cues; }
    QString subtitleText() const override { return m_subtitleText; }
    double subtitleFontSize() const override;
    int activeAudioTrack() const override;
    int activeSubtitleTrack() const override;
    int audioTrackCount() const override;
    int subtitleTrackCount() const override;
    qint64 framesShown() const override { return m_framesShown; }
    qint64 firstFrameMs() const override { return m_firstFrameMs; }

Q_SIGNALS:
    // A load ended (true: ready).
    void loadEnded(bool ok);

private:
    // A gint property of the pipeline; `absent` without one.
    int intProperty(const char *name, int absent) const;
    struct SourceHeaders;

    bool buildPipeline();
    void destroyPipeline();
    void drainBus();
    void handleMessage(GstMessage *message);
    void finishLoad(bool ok);
    void refresh();
    void notify();
    void updateSubtitle();
    // The side file through the program's one HTTP exchange, with the stream's headers.
    QCoro::Task<> fetchSubtitle(QNetworkRequest request, quint64 fetch);
    void applyTracks();
    struct Seek
    {
        qint64 position;
        double rate;
        bool accurate;
    };
    void seekPipeline(qint64 position, double rate, bool accurate);
    void sendSeek(const Seek &seek);
    // Where the pipeline is going: the seek waiting or on its way, else the position.
    qint64 seekTarget() const;
    QSize negotiatedSize() const;
    // Streaming thread: copies the sample into a frame and hands it over.
    void takeSample(GstSample *sample);
    void deliverFrame();

    friend struct GstCallbacks;

    GstEngineEvents *m_events;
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
    // Counts the external subtitle's picks: an answer to an older one is dropped.
    quint64 m_subtitleFetch{0};

    // Between the streaming thread and the UI thread.
    QMutex m_frameMutex;
    QVideoFrame m_pendingFrame;
    bool m_framePosted{false};

    // A flushing seek is on its way until the pipeline settles (ASYNC_DONE). A second one
    // sent meanwhile can lose to the first, so it waits, the last one asked winning.
    std::optional<Seek> m_seekInFlight;
    std::optional<Seek> m_queuedSeek;
    QElapsedTimer m_seekClock;

    QElapsedTimer m_loadClock;
    qint64 m_framesShown{0};
    qint64 m_firstFrameMs{-1};
};
