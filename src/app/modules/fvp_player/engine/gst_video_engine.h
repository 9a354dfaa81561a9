#pragma once

#include "gst_engine_backend.h"

#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcVideoPlayer)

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
//
// GStreamer itself is reached through the engine library data/gst_engine.so, loaded with the
// first engine made (see gst_engine_backend.h); when it cannot be loaded, initialize() fails
// with the reason as the error description and every command does nothing.
class GstVideoEngine : public QObject, private GstEngineEvents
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
    QString engineProperty(const QString &key) const;

    // Fetches the file and shows its cues in place of the stream's own subtitles.
    void setExternalSubtitle(const QUrl &url);
    // The first index is made active; an empty list turns the kind off. Indexes beyond the
    // stream's tracks are ignored.
    void setActiveSubtitleTracks(const QList<int> &indexes);
    void setActiveAudioTracks(const QList<int> &indexes);

    // Takes the pipeline to NULL, waits for it and frees it. The object itself is deleted
    // later with its owner.
    void dispose();
    bool isDisposed() const;

    // Draws into a Qt Quick VideoOutput (or any object with a videoSink); null detaches.
    Q_INVOKABLE void attachVideoOutput(QObject *videoOutput);

    const VideoPlayerValue &value() const;
    QUrl dataSource() const { return m_url; }
    QHash<QString, QString> httpHeaders() const { return m_headers; }
    QUrl externalSubtitle() const;
    const std::vector<SubtitleCue> &subtitleCues() const;
    int activeAudioTrack() const;
    int activeSubtitleTrack() const;
    int audioTrackCount() const;
    int subtitleTrackCount() const;
    // Frames handed to the view since the last initialisation, and the time from the start
    // of that initialisation to the first of them (-1 before it).
    qint64 framesShown() const;
    qint64 firstFrameMs() const;

    qint64 position() const { return value().position; }
    qint64 duration() const { return value().duration; }
    qint64 bufferedEnd() const { return value().buffered.empty() ? 0 : value().buffered.back().end; }
    double positionValue() const { return double(position()); }
    double durationValue() const { return double(duration()); }
    double bufferedEndValue() const { return double(bufferedEnd()); }
    bool isPlaying() const { return value().isPlaying; }
    bool isBuffering() const { return value().isBuffering; }
    bool isCompleted() const { return value().isCompleted; }
    bool isInitialized() const { return value().isInitialized; }
    double volume() const { return value().volume; }
    double playbackSpeed() const { return value().playbackSpeed; }
    QSize size() const { return value().size; }
    QString errorDescription() const { return value().errorDescription; }
    QString subtitleText() const;
    double subtitleFontSize() const;

Q_SIGNALS:
    void valueChanged();
    void subtitleTextChanged();
    void enginePropertiesChanged();
    // An external subtitle was fetched and read (cue count), or failed (-1).
    void externalSubtitleLoaded(int cues);
    // The first frame after an initialisation reached the UI thread.
    void firstFrame();

private:
    void valueUpdated() override;
    void subtitleTextUpdated() override { Q_EMIT subtitleTextChanged(); }
    void enginePropertiesUpdated() override { Q_EMIT enginePropertiesChanged(); }
    void externalSubtitleRead(int cues) override { Q_EMIT externalSubtitleLoaded(cues); }
    void firstFrameShown() override { Q_EMIT firstFrame(); }

    QUrl m_url;
    QHash<QString, QString> m_headers;
    // Null when the engine library cannot be loaded.
    GstEngineBackend *m_backend{nullptr};
    // The value shown without an engine library: the reason it is missing.
    VideoPlayerValue m_missing;
    std::map<int, Listener> m_listeners;
    int m_nextListener{1};
};
