/*
 * Loads the engine library at run time and puts a thin QObject in front of the backend it creates.
 * The first engine constructed triggers the load, and the outcome, entry point or error text, is
 * shared by later engines. Commands and queries go straight to the backend, which reports back
 * through the events interface this class implements; those calls become listener calls and Qt
 * signals. Without a backend, commands do nothing and queries answer with fixed defaults, so
 * callers need no null checks of their own.
 */
#include "gst_video_engine.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>

#include <dlfcn.h>

Q_LOGGING_CATEGORY(lcVideoPlayer, "kavul.fvp.engine")

namespace {

// Either `create` is set, or `error` says why each candidate file was refused.
struct EngineLibrary
{
    GstEngineCreate create{nullptr};
    QString error;
};

// The folder of the library (or program) this code is linked into: data/ for app.so.
QString ownFolder()
{
    // dladdr() maps the address of this very function to the file that contains it, so the answer
    // follows the library even when the program itself lives in another folder.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&ownFolder), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

// Loaded with the first engine, kept for the rest of the process. The file beside the
// application library; for a program that links the player itself (tests, benchmarks), the
// data folder beside the program's folder, as the build lays them out.
const EngineLibrary &engineLibrary()
{
    // The static is initialised once, so a failure is remembered too: later engines get the same
    // error without another attempt on disk.
    static const EngineLibrary library = [] {
        EngineLibrary loaded;
        QStringList reasons;
        const QString fileName = QStringLiteral(KAVUL_GST_ENGINE_FILE);
        const QStringList names{ownFolder() + QStringLiteral("/") + fileName,
                                QCoreApplication::applicationDirPath() + QStringLiteral("/../data/") + fileName};
        for (const QString &name : names) {
            auto *file = new QLibrary(name);
            // The hint has to be set before load(). It keeps the code mapped, since backends and
            // their function pointers are used long after this function returns.
            file->setLoadHints(QLibrary::PreventUnloadHint);
            if (file->load()) {
                loaded.create = reinterpret_cast<GstEngineCreate>(file->resolve(KAVUL_GST_ENGINE_ENTRY));
                if (loaded.create)
                    return loaded;
                // A file that loads but lacks the entry counts as a failure as well, and the next
                // candidate is tried.
                reasons << name + QStringLiteral(": no entry ") + QStringLiteral(KAVUL_GST_ENGINE_ENTRY);
            } else {
                reasons << file->errorString();
            }
            delete file;
        }
        loaded.error = QStringLiteral("the second player's engine cannot be loaded: ") + reasons.join(QStringLiteral("; "));
        qCCritical(lcVideoPlayer).noquote() << loaded.error;
        return loaded;
    }();
    return library;
}

// subtitleCues() returns a reference, so the empty answer needs an object that outlives the call.
const std::vector<SubtitleCue> kNoCues;

} // namespace

// The backend gets pointers to m_url and m_headers, so both must be initialised before the body
// runs. If the library is missing, m_backend stays null and the reason waits in m_missing, which
// value() then returns.
GstVideoEngine::GstVideoEngine(QUrl url, QHash<QString, QString> headers, QObject *parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_headers(std::move(headers))
{
    const EngineLibrary &library = engineLibrary();
    if (library.create)
        m_backend = library.create(&m_url, &m_headers, this);
    else
        m_missing.errorDescription = library.error;
}

// Listeners go first, so an update raised while the backend is released reaches none of them. The
// backend is given up through release() and not deleted here, as it was created inside the engine
// library.
GstVideoEngine::~GstVideoEngine()
{
    m_listeners.clear();
    if (m_backend)
        m_backend->release();
}

QCoro::Task<bool> GstVideoEngine::initialize()
{
    if (!m_backend) {
        // The error was stored in the constructor, before anyone could listen, so it is announced
        // now.
        valueUpdated();
        co_return false;
    }
    co_return co_await m_backend->initialize();
}

void GstVideoEngine::play()
{
    if (m_backend)
        m_backend->play();
}

void GstVideoEngine::pause()
{
    if (m_backend)
        m_backend->pause();
}

void GstVideoEngine::seekTo(qint64 position)
{
    if (m_backend)
        m_backend->seekTo(position);
}

void GstVideoEngine::setVolume(double volume)
{
    if (m_backend)
        m_backend->setVolume(volume);
}

void GstVideoEngine::setPlaybackSpeed(double speed)
{
    if (m_backend)
        m_backend->setPlaybackSpeed(speed);
}

// Ids count up from 1 and are not handed out again, so a stale id cannot remove a newer listener.
// The map's order makes listeners run in the order they were added.
int GstVideoEngine::addListener(Listener listener)
{
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void GstVideoEngine::removeListener(int id)
{
    m_listeners.erase(id);
}

void GstVideoEngine::valueUpdated()
{
    // A listener may remove itself (or others) while it runs.
    const std::map<int, Listener> listeners = m_listeners;
    // A listener may also delete the engine; the guarded pointer stops the loop before a member is
    // touched again.
    QPointer<GstVideoEngine> self(this);
    for (const auto &[id, listener] : listeners) {
        if (!self)
            return;
        // The loop walks a copy, so this looks up the live map: if listener 1 removes listener 2,
        // 2 is skipped and 3 still runs. One added meanwhile waits for the next update.
        if (m_listeners.count(id))
            listener();
    }
    if (self)
        Q_EMIT valueChanged();
}

void GstVideoEngine::setEngineProperty(const QString &key, const QString &value)
{
    if (m_backend)
        m_backend->setEngineProperty(key, value);
}

QString GstVideoEngine::engineProperty(const QString &key) const
{
    return m_backend ? m_backend->engineProperty(key) : QString();
}

void GstVideoEngine::setExternalSubtitle(const QUrl &url)
{
    if (m_backend)
        m_backend->setExternalSubtitle(url);
}

void GstVideoEngine::setActiveSubtitleTracks(const QList<int> &indexes)
{
    if (m_backend)
        m_backend->setActiveSubtitleTracks(indexes);
}

void GstVideoEngine::setActiveAudioTracks(const QList<int> &indexes)
{
    if (m_backend)
        m_backend->setActiveAudioTracks(indexes);
}

// The backend pointer is kept, so value() and the other queries still reach the backend after
// disposal.
void GstVideoEngine::dispose()
{
    m_listeners.clear();
    if (m_backend)
        m_backend->dispose();
}

// An engine whose library could not be loaded counts as disposed from the start.
bool GstVideoEngine::isDisposed() const
{
    return !m_backend || m_backend->isDisposed();
}

void GstVideoEngine::attachVideoOutput(QObject *videoOutput)
{
    if (m_backend)
        m_backend->attachVideoOutput(videoOutput);
}

const VideoPlayerValue &GstVideoEngine::value() const
{
    return m_backend ? m_backend->value() : m_missing;
}

QUrl GstVideoEngine::externalSubtitle() const
{
    return m_backend ? m_backend->externalSubtitle() : QUrl();
}

const std::vector<SubtitleCue> &GstVideoEngine::subtitleCues() const
{
    return m_backend ? m_backend->subtitleCues() : kNoCues;
}

int GstVideoEngine::activeAudioTrack() const
{
    return m_backend ? m_backend->activeAudioTrack() : -1;
}

int GstVideoEngine::activeSubtitleTrack() const
{
    return m_backend ? m_backend->activeSubtitleTrack() : -1;
}

int GstVideoEngine::audioTrackCount() const
{
    return m_backend ? m_backend->audioTrackCount() : 0;
}

int GstVideoEngine::subtitleTrackCount() const
{
    return m_backend ? m_backend->subtitleTrackCount() : 0;
}

qint64 GstVideoEngine::framesShown() const
{
    return m_backend ? m_backend->framesShown() : 0;
}

qint64 GstVideoEngine::firstFrameMs() const
{
    return m_backend ? m_backend->firstFrameMs() : -1;
}

QString GstVideoEngine::subtitleText() const
{
    return m_backend ? m_backend->subtitleText() : QString();
}

double GstVideoEngine::subtitleFontSize() const
{
    return m_backend ? m_backend->subtitleFontSize() : 32.0;
}
