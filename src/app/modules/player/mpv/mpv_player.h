#pragma once

// A libmpv engine for the player screen. Options are set before the core starts; events
// are read on a thread of the player's own and delivered on the owner's (UI) thread as
// signals, with the last value of each observed property kept here.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

struct mpv_handle;
struct MpvApi;

Q_DECLARE_LOGGING_CATEGORY(lcMpv)

// One entry of the engine's track list: "auto" and "no" lead each kind's list.
struct MpvTrack
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString language MEMBER language)
    Q_PROPERTY(QString codec MEMBER codec)

public:
    QString id;
    QString title;
    QString language;
    QString codec;
    // The address a track added with addSubtitle came from; empty for the file's own.
    QString externalFile;

    static MpvTrack automatic() { return {QStringLiteral("auto"), {}, {}, {}, {}}; }
    static MpvTrack off() { return {QStringLiteral("no"), {}, {}, {}, {}}; }

    friend bool operator==(const MpvTrack &, const MpvTrack &) = default;
};

using MpvOptions = QList<std::pair<QByteArray, QByteArray>>;
using MpvHeaders = QList<std::pair<QString, QString>>;

namespace mpvlib {
// `text` with the values of credential keys (api_key=..., X-Emby-Token: ...) replaced by
// "***": libmpv's log lines and errors quote stream addresses whole.
QString maskCredentials(QString text);
} // namespace mpvlib
// The core, freed when its last holder lets go (the player and a video renderer).
using MpvHandle = std::shared_ptr<mpv_handle>;

class MpvPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player controller")
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY completedChanged)
    Q_PROPERTY(double positionSeconds READ positionSeconds NOTIFY positionChanged)
    Q_PROPERTY(double durationSeconds READ durationSeconds NOTIFY durationChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(double rate READ rate NOTIFY rateChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    // The current subtitle line, for a screen that draws the subtitles itself.
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged)

public:
    // Creates and starts the core with `options` (after the process-wide defaults) and asks
    // for its log messages at `logLevel`. Throws std::runtime_error when libmpv cannot be
    // loaded or fails.
    explicit MpvPlayer(const MpvOptions &options, const QByteArray &logLevel = "debug", QObject *parent = nullptr);
    ~MpvPlayer() override;

    // Options every new player gets before its own (tests: "ao" "null").
    static void setDefaultOptions(MpvOptions options);

    const MpvHandle &handle() const { return m_handle; }

    bool playing() const { return m_playing; }
    bool buffering() const { return m_pausedForCache || (m_coreIdle && m_playing && !m_completed); }
    bool completed() const { return m_completed; }
    std::chrono::microseconds position() const;
    std::chrono::microseconds duration() const;
    double positionSeconds() const { return m_position; }
    double durationSeconds() const { return m_duration; }
    double volume() const { return m_volume; }
    double rate() const { return m_rate; }
    QString subtitleText() const { return m_subtitleText; }
    bool muted() const { return m_muted; }
    const QList<MpvTrack> &audioTracks() const { return m_audioTracks; }
    const QList<MpvTrack> &subtitleTracks() const { return m_subtitleTracks; }
    const QVariantMap &videoParams() const { return m_videoParams; }

    // Replaces the playlist with `url`, paused unless `play`, starting at `start` seconds
    // when given, with HTTP headers for this file only; completes when the engine took the
    // command. A command the engine refuses is logged.
    QCoro::Task<> open(QString url, bool play, std::optional<double> start = std::nullopt,
                       MpvHeaders headers = {});
    // The "loadfile" command in libmpv's named-argument form, which every libmpv since 0.33
    // reads alike (0.38 put an insertion index before the options in the positional form).
    static QVariantMap loadCommand(const QString &url, const QString &flags, const QVariantMap &options);
    // Adds an external subtitle of the current file without selecting it; its track joins
    // the track list. Completes when the engine has read it; false when it refused.
    QCoro::Task<bool> addSubtitle(QString url, QString title);
    // True once the file of the last open() is loaded; false when it failed or nothing came
    // within the time.
    QCoro::Task<bool> fileReady(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Why the file of the last open() failed; empty while it loads or after it loaded.
    QString openError() const { return m_openError; }
    // Reads the track list now, rather than waiting for its change event.
    void refreshTracks();
    QCoro::Task<> play();
    QCoro::Task<> pause();
    QCoro::Task<> playOrPause();
    QCoro::Task<> seek(std::chrono::microseconds position);
    void setVolume(double volume);
    void setRate(double rate);
    void setAudioTrack(const MpvTrack &track);
    void setSubtitleTrack(const MpvTrack &track);
    // The engine's next "demuxer-cache-time" value; false when none came within the time.
    QCoro::Task<bool> nextBufferedTime(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // An engine property as text (diagnostics, tests); none when unavailable.
    std::optional<QString> propertyText(const char *name) const;
    // An engine property as a value (lists and maps included); invalid when unavailable.
    QVariant propertyValue(const char *name) const;
    bool setPropertyText(const char *name, const QString &value);

    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void seekBy(double seconds);
    Q_INVOKABLE void seekTo(double seconds);
    Q_INVOKABLE void changeVolume(double delta);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void setAudioTrackAt(int index);
    Q_INVOKABLE void setSubtitleTrackAt(int index);

signals:
    void playingChanged();
    void bufferingChanged();
    void completedChanged(bool completed);
    void positionChanged();
    void durationChanged();
    void volumeChanged();
    void rateChanged();
    void subtitleTextChanged();
    void mutedChanged();
    void bufferedTimeChanged(double seconds);
    // Equal consecutive lists give one signal.
    void tracksChanged(const QList<MpvTrack> &audio, const QList<MpvTrack> &subtitles);
    void videoParamsChanged(const QVariantMap &params);
    // Texts have credentials masked.
    void errorOccurred(const QString &text);
    // The current file could not be opened or ended with an error; the engine's reason with
    // the last error it logged.
    void openFailed(const QString &text);
    void logMessage(const QString &prefix, const QString &level, const QString &text);
    void fileLoaded();

private:
    struct Pending;
    void runEvents();
    void handleProperty(const QByteArray &name, const QVariant &value);
    void handleReply(quint64 id, int error);
    void expectPlaying(bool playing);
    void refresh(const QByteArray &name);
    QCoro::Task<int> command(QVariant args);
    // Waits in `waiters` until finished there, or until the time is out (false).
    QCoro::Task<bool> waitIn(QList<std::shared_ptr<Pending>> &waiters, std::chrono::milliseconds timeout);
    QCoro::Task<int> setProperty(QByteArray name, QVariant value);

    const MpvApi *m_mpv{nullptr};
    MpvHandle m_handle;
    std::thread m_events;
    std::atomic<bool> m_quit{false};
    quint64 m_nextReply{1};
    std::map<quint64, std::shared_ptr<Pending>> m_pending;
    // Sets of ours not yet answered, by property: their change events may still carry the
    // value from before, which must not undo the value kept here.
    QHash<QByteArray, int> m_inFlight;
    QList<std::shared_ptr<Pending>> m_bufferedWaiters;
    QList<std::shared_ptr<Pending>> m_loadWaiters;
    bool m_fileLoaded{false};
    quint64 m_opening{0}; // counts open() calls

    bool m_playing{false};
    bool m_pausedForCache{false};
    bool m_coreIdle{true};
    bool m_completed{false};
    double m_position{0};
    double m_duration{0};
    double m_volume{100};
    double m_rate{1};
    QString m_subtitleText;
    bool m_muted{false};
    bool m_haveTracks{false};
    QList<MpvTrack> m_audioTracks{MpvTrack::automatic()};
    QList<MpvTrack> m_subtitleTracks{MpvTrack::automatic()};
    QVariantMap m_videoParams;
    QStringList m_errorLines; // of the current open()
    QString m_openError;
};

Q_DECLARE_METATYPE(MpvTrack)
