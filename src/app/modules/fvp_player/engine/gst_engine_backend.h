#pragma once

// The second player's engine on GStreamer lives in a library of its own, data/gst_engine.so,
// which the application loads when the player first opens: GStreamer and Qt Multimedia (with
// PulseAudio's libraries) are then no load-time dependencies of the application library, and
// nothing of them is resident on the screens before. Only the interfaces below cross between
// the two, all on the UI thread; each side frees what it made.

#include "subtitle_cues.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <vector>

class QObject;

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

// What the GStreamer side tells its owner, on the UI thread.
class GstEngineEvents
{
public:
    virtual void valueUpdated() = 0;
    virtual void subtitleTextUpdated() = 0;
    virtual void enginePropertiesUpdated() = 0;
    // An external subtitle was fetched and read (cue count), or failed (-1).
    virtual void externalSubtitleRead(int cues) = 0;
    virtual void firstFrameShown() = 0;

protected:
    ~GstEngineEvents() = default;
};

// One stream on one playbin; see GstVideoEngine, which owns it and forwards to it.
class GstEngineBackend
{
public:

    virtual QCoro::Task<bool> initialize() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seekTo(qint64 position) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setPlaybackSpeed(double speed) = 0;
    virtual void setEngineProperty(const QString &key, const QString &value) = 0;
    virtual QString engineProperty(const QString &key) const = 0;
    virtual void setExternalSubtitle(const QUrl &url) = 0;
    virtual void setActiveSubtitleTracks(const QList<int> &indexes) = 0;
    virtual void setActiveAudioTracks(const QList<int> &indexes) = 0;
    virtual void dispose() = 0;
    // Disposes and frees the engine; in place of deleting it.
    virtual void release() = 0;
    virtual bool isDisposed() const = 0;
    virtual void attachVideoOutput(QObject *videoOutput) = 0;

    virtual const VideoPlayerValue &value() const = 0;
    virtual QUrl externalSubtitle() const = 0;
    virtual const std::vector<SubtitleCue> &subtitleCues() const = 0;
    virtual QString subtitleText() const = 0;
    virtual double subtitleFontSize() const = 0;
    virtual int activeAudioTrack() const = 0;
    virtual int activeSubtitleTrack() const = 0;
    virtual int audioTrackCount() const = 0;
    virtual int subtitleTrackCount() const = 0;
    virtual qint64 framesShown() const = 0;
    virtual qint64 firstFrameMs() const = 0;

protected:
    ~GstEngineBackend() = default;
};

// The library's one export: a new engine for the stream, telling `events` of its changes.
extern "C" {
typedef GstEngineBackend *(*GstEngineCreate)(const QUrl *url, const QHash<QString, QString> *headers,
                                             GstEngineEvents *events);
}
#define KAVUL_GST_ENGINE_ENTRY "kavul_gst_engine_create"
#define KAVUL_GST_ENGINE_FILE "gst_engine.so"
