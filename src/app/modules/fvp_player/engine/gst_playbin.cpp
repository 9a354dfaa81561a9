/*
 * Plays one stream on a GStreamer playbin, hands its frames to a Qt video sink and its state to a
 * GstEngineEvents listener. Control stays on the UI thread: initialize() builds or resets the
 * pipeline and waits for loadEnded, after which play, pause, seeks and track choices act on it.
 * Streaming threads enter the object through the bus sync handler and takeSample(), which leave
 * the rest to queued calls of drainBus() and deliverFrame(). The published state is m_value, kept
 * current by bus messages and a poll timer. One seek runs at a time, with the latest further
 * request waiting in m_queuedSeek. dispose() stops the streaming threads before anything they use
 * is let go.
 */
#include "gst_playbin.h"

#include "http/http_exchange.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QNetworkRequest>
#include <QTimer>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <qcoro/qcorosignal.h>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstring>
#include <utility>

Q_LOGGING_CATEGORY(lcVideoPlayer, "kavul.fvp.engine")

namespace {

// Subtitle files are small; anything larger is not a subtitle.
constexpr qint64 kMaxSubtitleBytes = 8 * 1024 * 1024;

// A side file of some hundred kilobytes from the server that streams the video: a server
// that does not answer, stalls or drips it in ends the fetch, and the video plays on.
kv::ExchangeLimits subtitleLimits()
{
    kv::ExchangeLimits limits;
    limits.timeoutMs = 10000;
    limits.stallMs = 30000;
    limits.wholeMs = 60000;
    limits.maxBodyBytes = kMaxSubtitleBytes;
    limits.redirects = kv::Redirects::Follow;
    return limits;
}
// How often the position and the buffered ranges are asked of the pipeline.
constexpr int kPollMs = 100;
// A seek not settled by then is taken as lost: the one waiting goes out all the same.
constexpr int kSeekSettleMs = 3000;
// playbin's GstPlayFlags bit for subtitle rendering.
constexpr guint kPlayFlagText = 1u << 2;

// The raw layouts a QVideoFrame takes as they come. Qt 6.4 turns YCbCr into RGB rightly
// only for BT.601 in video range (its BT.709 matrix mixes up the green row's weights), so
// other YCbCr reaches the sink as RGB, converted with the stream's own matrix and range by
// the converter in front of it.
constexpr const char *kSinkCaps = "video/x-raw,format=(string){I420,NV12,BGRx,BGRA,RGBx,RGBA}";
// The two halves of kSinkCaps; chooseSinkCaps() puts one of them on the sink once the stream's
// caps are known.
constexpr const char *kYuvSinkCaps = "video/x-raw,format=(string){I420,NV12}";
constexpr const char *kRgbSinkCaps = "video/x-raw,format=(string){BGRx,BGRA,RGBx,RGBA}";

// Before the converter takes the stream's caps: the sink asks for YCbCr as it comes when
// Qt reads it rightly, else for RGB.
GstPadProbeReturn chooseSinkCaps(GstPad *, GstPadProbeInfo *info, gpointer sink)
{
    // The probe is called for downstream events of other kinds too; those pass on untouched.
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    // The caps stay owned by the event, so they are not unreferenced here.
    GstCaps *caps = nullptr;
    gst_event_parse_caps(event, &caps);
    GstVideoInfo video;
    // I420 marked BT.601 with range 16-235 goes through as it comes; the same I420 marked BT.709,
    // or in full range, gets the RGB caps. Caps that cannot be parsed end up with RGB as well, and
    // the order of the tests keeps an unfilled `video` from being read.
    const bool asItComes = caps && gst_video_info_from_caps(&video, caps)
                           && (GST_VIDEO_INFO_FORMAT(&video) == GST_VIDEO_FORMAT_I420
                               || GST_VIDEO_INFO_FORMAT(&video) == GST_VIDEO_FORMAT_NV12)
                           && video.colorimetry.matrix == GST_VIDEO_COLOR_MATRIX_BT601
                           && video.colorimetry.range == GST_VIDEO_COLOR_RANGE_16_235;
    // Set while the event is still held in the probe, so the converter finds the narrowed list
    // when it negotiates with the sink.
    GstCaps *wanted = gst_caps_from_string(asItComes ? kYuvSinkCaps : kRgbSinkCaps);
    g_object_set(sink, "caps", wanted, nullptr);
    gst_caps_unref(wanted);
    return GST_PAD_PROBE_OK;
}

// Covers the six formats listed in kSinkCaps. Format_Invalid makes takeSample() drop the frame.
QVideoFrameFormat::PixelFormat pixelFormatOf(GstVideoFormat format)
{
    switch (format) {
    case GST_VIDEO_FORMAT_I420:
        return QVideoFrameFormat::Format_YUV420P;
    case GST_VIDEO_FORMAT_NV12:
        return QVideoFrameFormat::Format_NV12;
    case GST_VIDEO_FORMAT_BGRA:
        return QVideoFrameFormat::Format_BGRA8888;
    case GST_VIDEO_FORMAT_BGRx:
        return QVideoFrameFormat::Format_BGRX8888;
    case GST_VIDEO_FORMAT_RGBA:
        return QVideoFrameFormat::Format_RGBA8888;
    case GST_VIDEO_FORMAT_RGBx:
        return QVideoFrameFormat::Format_RGBX8888;
    default:
        return QVideoFrameFormat::Format_Invalid;
    }
}

// How the frame's YCbCr values turn into RGB, as the caps say (gst_video_info_from_caps
// fills in the usual defaults for the height where the stream says nothing). Left unset,
// the renderer guesses the matrix and range by the frame's height alone.
QVideoFrameFormat frameFormatOf(const GstVideoInfo &info, QVideoFrameFormat::PixelFormat pixelFormat)
{
    // The size in stored pixels; the pixel aspect ratio is applied in negotiatedSize(), not here.
    QVideoFrameFormat format(QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)), pixelFormat);
    const GstVideoColorimetry &colorimetry = info.colorimetry;
    // A matrix without a case of its own, such as the RGB one of converted frames, leaves the
    // colour space unset.
    switch (colorimetry.matrix) {
    case GST_VIDEO_COLOR_MATRIX_BT709:
    case GST_VIDEO_COLOR_MATRIX_SMPTE240M:
        format.setColorSpace(QVideoFrameFormat::ColorSpace_BT709);
        break;
    case GST_VIDEO_COLOR_MATRIX_BT601:
    case GST_VIDEO_COLOR_MATRIX_FCC:
        format.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
        break;
    case GST_VIDEO_COLOR_MATRIX_BT2020:
        format.setColorSpace(QVideoFrameFormat::ColorSpace_BT2020);
        break;
    default:
        break;
    }
    switch (colorimetry.range) {
    case GST_VIDEO_COLOR_RANGE_0_255:
        format.setColorRange(QVideoFrameFormat::ColorRange_Full);
        break;
    case GST_VIDEO_COLOR_RANGE_16_235:
        format.setColorRange(QVideoFrameFormat::ColorRange_Video);
        break;
    default:
        break;
    }
    // Several curves share the nearest one Qt offers: sRGB and Adobe RGB, for instance, are both
    // passed as gamma 2.2.
    switch (colorimetry.transfer) {
    case GST_VIDEO_TRANSFER_BT709:
    case GST_VIDEO_TRANSFER_BT2020_10:
    case GST_VIDEO_TRANSFER_BT2020_12:
    case GST_VIDEO_TRANSFER_SMPTE240M:
        format.setColorTransfer(QVideoFrameFormat::ColorTransfer_BT709);
        break;
    case GST_VIDEO_TRANSFER_BT601:
        format.setColorTransfer(QVideoFrameFormat::ColorTransfer_BT601);
        break;
    case GST_VIDEO_TRANSFER_GAMMA10:
        format.setColorTransfer(QVideoFrameFormat::ColorTransfer_Linear);
        break;
    case GST_VIDEO_TRANSFER_GAMMA22:
    case GST_VIDEO_TRANSFER_SRGB:
    case GST_VIDEO_TRANSFER_ADOBERGB:
        format.setColorTransfer(QVideoFrameFormat::ColorTransfer_Gamma22);
        break;
    case GST_VIDEO_TRANSFER_GAMMA28:
        format.setColorTransfer(QVideoFrameFormat::ColorTransfer_Gamma28);
        break;
    case GST_VIDEO_TRANSFER_SMPTE2084:
        format.setColorTransfer(QVideoFrameFormat::ColorTransfer_ST2084);
        break;
    case GST_VIDEO_TRANSFER_ARIB_STD_B67:
        format.setColorTransfer(QVideoFrameFormat::ColorTransfer_STD_B67);
        break;
    default:
        break;
    }
    return format;
}

// The static's initialiser runs on the first call and its result is kept, so a failed start is not
// tried again.
bool ensureGstreamer()
{
    static const bool ready = [] {
        GError *error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error))
            return true;
        qCCritical(lcVideoPlayer) << "GStreamer cannot start:" << (error ? error->message : "unknown");
        g_clear_error(&error);
        return false;
    }();
    return ready;
}

// Source elements differ in the properties they have, and g_object_set() warns about one that does
// not exist, so callers ask first.
bool hasProperty(GstElement *element, const char *name)
{
    return g_object_class_find_property(G_OBJECT_GET_CLASS(element), name) != nullptr;
}

} // namespace

// The headers the HTTP source is given; fixed before the pipeline exists, read from
// streaming threads.
struct GstPlaybin::SourceHeaders
{
    // In UTF-8. Empty means no user agent was given, and the source keeps its own.
    QByteArray userAgent;
    // Owned here. Stays null as long as no header besides the user agent is given.
    GstStructure *extra{nullptr};

    ~SourceHeaders()
    {
        if (extra)
            gst_structure_free(extra);
    }
};

// GStreamer's C callbacks, with access to the engine's private side.
struct GstCallbacks
{
    static GstBusSyncReply onSyncMessage(GstBus *, GstMessage *, gpointer data)
    {
        // Streaming threads post here; the message stays queued on the bus and is drained on
        // the UI thread, one wake-up for a burst.
        auto *engine = static_cast<GstPlaybin *>(data);
        // exchange() returns the old value, so the first message of a burst posts the call and the
        // others find it posted. With the engine as context, the call is dropped if the engine is
        // destroyed before it runs.
        if (!engine->m_drainPosted.exchange(true))
            QMetaObject::invokeMethod(engine, [engine] { engine->drainBus(); }, Qt::QueuedConnection);
        return GST_BUS_PASS;
    }

    // A frame while playing (pull_sample) or the one a pause prerolled (pull_preroll).
    template <GstSample *(*pull)(GstAppSink *)>
    static GstFlowReturn onSample(GstAppSink *sink, gpointer data)
    {
        // The pulled sample belongs to the caller. Null means the stream has ended or the sink was
        // stopped.
        GstSample *sample = pull(sink);
        if (!sample)
            return GST_FLOW_EOS;
        // takeSample() copies the pixels, so the sample can go back to GStreamer straight after.
        static_cast<GstPlaybin *>(data)->takeSample(sample);
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    // playbin signals this when it has made its source, before the source starts, so the headers
    // are in place for the first request. A source without these properties is left as it is.
    static void onSourceSetup(GstElement *, GstElement *source, gpointer data)
    {
        const auto *headers = static_cast<const GstPlaybin::SourceHeaders *>(data);
        if (!headers->userAgent.isEmpty() && hasProperty(source, "user-agent"))
            g_object_set(source, "user-agent", headers->userAgent.constData(), nullptr);
        if (headers->extra && hasProperty(source, "extra-headers"))
            g_object_set(source, "extra-headers", headers->extra, nullptr);
    }
};

// Sorts the headers for the source and sets up the poll timer. The pipeline is built by the first
// initialize(), and the timer starts when a load succeeds.
GstPlaybin::GstPlaybin(QUrl url, QHash<QString, QString> headers, GstEngineEvents *events)
    : m_events(events)
    , m_url(std::move(url))
    , m_headers(std::move(headers))
    , m_sourceHeaders(std::make_unique<SourceHeaders>())
{
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it) {
        // Header names ignore case, so "User-Agent" and "user-agent" both go to the source's own
        // property and stay out of the extra headers.
        if (it.key().compare(QLatin1String("user-agent"), Qt::CaseInsensitive) == 0) {
            m_sourceHeaders->userAgent = it.value().toUtf8();
            continue;
        }
        if (!m_sourceHeaders->extra)
            m_sourceHeaders->extra = gst_structure_new_empty("extra-headers");
        // The structure copies the string, so the temporary byte arrays need to last no longer
        // than this statement.
        gst_structure_set(m_sourceHeaders->extra, it.key().toUtf8().constData(), G_TYPE_STRING,
                          it.value().toUtf8().constData(), nullptr);
    }
    m_poll = new QTimer(this);
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, [this] {
        // With a tick every 100 ms, a waiting seek goes out between 3000 and about 3100 ms after
        // the lost one. Without this, a missing ASYNC_DONE would hold back every later seek.
        if (m_seekInFlight && m_seekClock.elapsed() >= kSeekSettleMs) {
            m_seekInFlight.reset();
            if (m_queuedSeek)
                sendSeek(*std::exchange(m_queuedSeek, std::nullopt));
        }
        // Kept to compare with after refresh(), so that a tick on which nothing moved, as when
        // paused, tells the listener nothing. Of the buffered ranges, the count and the last end
        // are compared.
        const VideoPlayerValue before = m_value;
        refresh();
        if (before.position != m_value.position || before.duration != m_value.duration
            || before.buffered.size() != m_value.buffered.size()
            || (!m_value.buffered.empty() && before.buffered.back().end != m_value.buffered.back().end)
            || before.size != m_value.size) {
            updateSubtitle();
            notify();
        }
    });
}

GstPlaybin::~GstPlaybin()
{
    dispose();
}

// Puts a bin of videoconvert and appsink into a playbin and connects the callbacks. On failure
// m_pipeline is null, so a later initialize() tries again.
bool GstPlaybin::buildPipeline()
{
    if (!ensureGstreamer())
        return false;
    m_pipeline = gst_element_factory_make("playbin", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    GstElement *convert = gst_element_factory_make("videoconvert", nullptr);
    if (!m_pipeline || !sink || !convert) {
        qCWarning(lcVideoPlayer) << "playbin, videoconvert or appsink missing";
        // Nothing has been put into a bin yet, so whichever elements were made are released one by
        // one.
        for (GstElement *element : {sink, convert, m_pipeline}) {
            if (element)
                gst_object_unref(element);
        }
        m_pipeline = nullptr;
        return false;
    }
    // New elements carry a floating reference; sinking it makes them this object's own. The bin
    // takes a further reference to the sink, so m_videoSink stays valid until destroyPipeline()
    // gives it up.
    gst_object_ref_sink(m_pipeline);
    m_videoSink = GST_ELEMENT(gst_object_ref_sink(sink));
    // The converter in front of the sink, on every processor: an HD or 4K frame is converted
    // within the frame's time. It passes the frames Qt reads rightly through untouched.
    g_object_set(convert, "n-threads", 0u, nullptr);
    // playbin takes a single element as its video sink, so converter and sink are wrapped in a bin
    // whose ghost pad leads to the converter's input.
    GstElement *videoBin = gst_bin_new("videosink");
    gst_bin_add_many(GST_BIN(videoBin), convert, sink, nullptr);
    gst_element_link(convert, sink);
    GstPad *convertSink = gst_element_get_static_pad(convert, "sink");
    // On the converter's input, the probe sees the caps before the converter does. On its output
    // it would be too late to choose.
    gst_pad_add_probe(convertSink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &chooseSinkCaps, sink, nullptr);
    gst_element_add_pad(videoBin, gst_ghost_pad_new("sink", convertSink));
    gst_object_unref(convertSink);
    // Both families of formats to start with; chooseSinkCaps() narrows them when the stream's caps
    // arrive.
    GstCaps *caps = gst_caps_from_string(kSinkCaps);
    // Two frames queued at most; a late UI drops the older one rather than stalling decoding.
    g_object_set(sink, "caps", caps, "max-buffers", 2u, "drop", TRUE, "sync", TRUE, "enable-last-sample", FALSE,
                 "qos", TRUE, nullptr);
    gst_caps_unref(caps);
    // Zero-initialised, so the callbacks not assigned below stay null, which appsink takes as not
    // wanted.
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &GstCallbacks::onSample<gst_app_sink_pull_sample>;
    callbacks.new_preroll = &GstCallbacks::onSample<gst_app_sink_pull_preroll>;
    // The sink holds a plain pointer to this object, so the streaming threads must have stopped
    // before the object goes.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    g_object_set(m_pipeline, "video-sink", videoBin, nullptr);
    // Keeps the pitch at other rates.
    if (GstElement *tempo = gst_element_factory_make("scaletempo", nullptr))
        g_object_set(m_pipeline, "audio-filter", tempo, nullptr);
    // The handler gets a plain pointer to the headers. They outlive the pipeline, since the
    // destructor takes that down before the members are destroyed.
    g_signal_connect(m_pipeline, "source-setup", G_CALLBACK(&GstCallbacks::onSourceSetup), m_sourceHeaders.get());
    // A volume set before there was a pipeline takes effect here.
    g_object_set(m_pipeline, "volume", m_value.volume, nullptr);
    // This reference to the bus is given back in destroyPipeline(). The sync handler runs on
    // whichever thread posts the message.
    m_bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(m_bus, &GstCallbacks::onSyncMessage, this, nullptr);
    return true;
}

// Stops the threads first and frees afterwards. A second call finds m_pipeline null and returns.
void GstPlaybin::destroyPipeline()
{
    if (!m_pipeline)
        return;
    // NULL joins every streaming thread: nothing calls back into this object afterwards.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    // Waits without a time limit until the change to NULL is complete.
    gst_element_get_state(m_pipeline, nullptr, nullptr, GST_CLOCK_TIME_NONE);
    // Flushing throws away the messages still queued. A drainBus() already posted to the event
    // loop later finds m_bus null and ends.
    gst_bus_set_sync_handler(m_bus, nullptr, nullptr, nullptr);
    gst_bus_set_flushing(m_bus, TRUE);
    gst_object_unref(m_bus);
    m_bus = nullptr;
    gst_object_unref(m_videoSink);
    m_videoSink = nullptr;
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
    // A delivery may already be posted; with the pending frame emptied, deliverFrame() has nothing
    // to show.
    QMutexLocker lock(&m_frameMutex);
    m_pendingFrame = QVideoFrame();
}

// Brings the stream to PAUSED and returns whether it got there. Called again it reloads on the
// same pipeline. A bad address, a failed load or a disposal during the wait gives false.
QCoro::Task<bool> GstPlaybin::initialize()
{
    if (m_disposed)
        co_return false;
    if (m_url.isEmpty() || !m_url.isValid()) {
        m_value.errorDescription = QStringLiteral("no stream address");
        notify();
        co_return false;
    }
    if (!m_pipeline && !buildPipeline()) {
        m_value.errorDescription = QStringLiteral("GStreamer's playbin is not available");
        notify();
        co_return false;
    }
    // The engine can be deleted while this coroutine is suspended. The pointer then turns null,
    // and it is tested before a member is touched.
    QPointer<GstPlaybin> self(this);
    // A reload starts from NULL; what the bus still holds belongs to the previous load.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_element_get_state(m_pipeline, nullptr, nullptr, GST_CLOCK_TIME_NONE);
    // Turning flushing on empties the queue, and turning it off lets messages in again. An old
    // error or ASYNC_DONE left there would be taken for the outcome of the new load.
    gst_bus_set_flushing(m_bus, TRUE);
    gst_bus_set_flushing(m_bus, FALSE);
    m_poll->stop();
    // Set before the pipeline starts. While it holds, an error or the pipeline's ASYNC_DONE counts
    // as the load's outcome, and seekTo() and applyTracks() do nothing.
    m_loading = true;
    m_seekInFlight.reset();
    m_queuedSeek.reset();
    m_heldForBuffering = false;
    // Duration, size, volume, speed and isInitialized are carried over from an earlier load;
    // finishLoad() sends the speed to the pipeline again.
    m_value.isCompleted = false;
    m_value.isPlaying = false;
    m_value.isBuffering = false;
    m_value.position = 0;
    m_value.errorDescription.clear();
    m_framesShown = 0;
    // -1 stands for no frame shown yet in this load.
    m_firstFrameMs = -1;
    m_loadClock.start();

    // finishLoad(true) in the switch below emits loadEnded within this very call, before a
    // co_await could catch it, so a plain connection records the outcome here. It writes to these
    // locals by reference and is disconnected on both paths below.
    bool ended = false;
    bool result = false;
    // A load may end before the wait below starts.
    auto early = connect(this, &GstPlaybin::loadEnded, this, [&](bool ok) {
        ended = true;
        result = ok;
    });
    g_object_set(m_pipeline, "uri", m_url.toString(QUrl::FullyEncoded).toUtf8().constData(), nullptr);
    // Going to PAUSED makes the pipeline open the stream and decode a first frame. ASYNC means the
    // outcome is still to come over the bus.
    switch (gst_element_set_state(m_pipeline, GST_STATE_PAUSED)) {
    case GST_STATE_CHANGE_FAILURE:
        // The error itself arrives on the bus; a failure without one still ends the load.
        QTimer::singleShot(0, this, [this] {
            // The bus may have delivered the error in the meantime and ended the load, leaving
            // nothing to do.
            if (!m_loading)
                return;
            if (m_value.errorDescription.isEmpty())
                m_value.errorDescription = QStringLiteral("the stream cannot be opened");
            finishLoad(false);
        });
        break;
    // NO_PREROLL is the answer of a live source, which yields no frame while paused. In both cases
    // there is no ASYNC_DONE to wait for.
    case GST_STATE_CHANGE_SUCCESS:
    case GST_STATE_CHANGE_NO_PREROLL:
        finishLoad(true);
        break;
    case GST_STATE_CHANGE_ASYNC:
        break;
    }
    if (!ended) {
        disconnect(early);
        // Both finishLoad() and dispose() emit loadEnded, so a disposal also wakes this wait.
        result = co_await qCoro(this, &GstPlaybin::loadEnded);
        if (!self || m_disposed)
            co_return false;
    } else {
        disconnect(early);
    }
    co_return result;
}

// The bus, the state change and the timer in initialize() can all end a load. The first one does,
// and later calls return here.
void GstPlaybin::finishLoad(bool ok)
{
    if (!m_loading)
        return;
    // Cleared, and isInitialized set, before applyTracks(), which does nothing otherwise.
    m_loading = false;
    if (ok) {
        m_value.isInitialized = true;
        refresh();
        applyTracks();
        // A reload starts at rate 1.
        if (!qFuzzyCompare(m_value.playbackSpeed, 1.0))
            seekPipeline(seekTarget(), m_value.playbackSpeed, true);
        // After a failed load the timer stays stopped, as initialize() left it.
        m_poll->start();
    }
    // The listener hears of the new value before the waiting initialize() is told.
    notify();
    Q_EMIT loadEnded(ok);
}

void GstPlaybin::drainBus()
{
    // Cleared before the first pop: a message that arrives after the last pop then posts a new
    // drain instead of lying unseen in the queue.
    m_drainPosted = false;
    QPointer<GstPlaybin> self(this);
    // Handling a message calls the listener, which may dispose of the engine, so the object and
    // its bus are tested again before the next pop.
    while (self && m_bus) {
        GstMessage *message = gst_bus_pop(m_bus);
        if (!message)
            break;
        handleMessage(message);
        gst_message_unref(message);
    }
}

void GstPlaybin::handleMessage(GstMessage *message)
{
    const bool fromPipeline = GST_MESSAGE_SRC(message) == GST_OBJECT(m_pipeline);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError *error = nullptr;
        gchar *debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        const QString text = QString::fromUtf8(error ? error->message : "playback error");
        qCWarning(lcVideoPlayer) << "engine error:" << text << (debug ? debug : "");
        g_clear_error(&error);
        g_free(debug);
        // The first error says what went wrong; the ones it sets off follow it.
        if (m_value.errorDescription.isEmpty())
            m_value.errorDescription = text;
        m_value.isBuffering = false;
        // During a load the error is the load's result, and finishLoad() does the notifying.
        if (m_loading) {
            finishLoad(false);
            return;
        }
        notify();
        break;
    }
    case GST_MESSAGE_WARNING: {
        GError *error = nullptr;
        gst_message_parse_warning(message, &error, nullptr);
        qCDebug(lcVideoPlayer) << "engine warning:" << (error ? error->message : "");
        g_clear_error(&error);
        break;
    }
    // The last position polled usually falls a little short of the end, so it is set by hand: with
    // a duration of 60,000,000 and a last reading of 59,950,000, the listener sees 60,000,000.
    // refresh() leaves the position alone while isCompleted is set.
    case GST_MESSAGE_EOS:
        m_value.isCompleted = true;
        m_value.isPlaying = false;
        m_value.isBuffering = false;
        if (m_value.duration > 0)
            m_value.position = m_value.duration;
        // Paused at the end, so a seek from here does not set it running.
        gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
        updateSubtitle();
        notify();
        break;
    case GST_MESSAGE_BUFFERING: {
        gint percent = 100;
        gst_message_parse_buffering(message, &percent);
        const bool buffering = percent < 100;
        // A queue filling from 10 to 90 percent sends many messages but changes nothing for the
        // listener. The message that crosses 100 in either direction gets past this test.
        if (m_loading || buffering == m_value.isBuffering)
            break;
        m_value.isBuffering = buffering;
        // Playback waits for the queue to fill again, then goes on by itself.
        if (buffering && m_value.isPlaying && !m_heldForBuffering) {
            // Marks the pause as the engine's own. isPlaying stays true meanwhile, since playback
            // is still wanted.
            m_heldForBuffering = true;
            gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
        } else if (!buffering && m_heldForBuffering) {
            m_heldForBuffering = false;
            if (m_value.isPlaying)
                gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
        }
        notify();
        break;
    }
    case GST_MESSAGE_ASYNC_DONE:
        // Bins inside playbin go through state changes of their own; the pipeline's message says
        // that the whole has settled.
        if (!fromPipeline)
            break;
        if (m_loading) {
            finishLoad(true);
            return;
        }
        m_seekInFlight.reset();
        if (m_queuedSeek) {
            // The position settled on is about to be left: not published.
            sendSeek(*std::exchange(m_queuedSeek, std::nullopt));
            break;
        }
        // A seek or a state change has settled: the position is the new one now.
        refresh();
        updateSubtitle();
        notify();
        break;
    case GST_MESSAGE_DURATION_CHANGED:
        refresh();
        notify();
        break;
    default:
        break;
    }
}

// Reads position, duration, size and buffered ranges into m_value without telling the listener,
// which is left to the caller. A failed query keeps the old value, except for the buffered ranges,
// which are built anew.
void GstPlaybin::refresh()
{
    if (!m_pipeline)
        return;
    gint64 value = 0;
    // GStreamer counts nanoseconds and m_value microseconds: 1,500,000,000 becomes 1,500,000.
    if (!m_value.isCompleted && gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &value) && value >= 0)
        m_value.position = value / 1000;
    if (gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &value) && value > 0)
        m_value.duration = value / 1000;
    const QSize size = negotiatedSize();
    if (size.isValid() && !size.isEmpty())
        m_value.size = size;

    m_value.buffered.clear();
    // The ranges come as shares of the whole, so without a duration they cannot be turned into
    // times.
    if (m_value.duration > 0) {
        GstQuery *query = gst_query_new_buffering(GST_FORMAT_PERCENT);
        if (gst_element_query(m_pipeline, query)) {
            const guint ranges = gst_query_get_n_buffering_ranges(query);
            for (guint i = 0; i < ranges; ++i) {
                gint64 start = 0;
                gint64 stop = 0;
                if (!gst_query_parse_nth_buffering_range(query, i, &start, &stop) || stop <= start)
                    continue;
                // GStreamer writes 100 percent as 1,000,000. A range starting at 250,000 in a
                // stream of 60,000,000 microseconds therefore starts at 15,000,000. Negative
                // values are raised to 0 before the cast to unsigned would make them huge.
                const auto toTime = [this](gint64 percent) {
                    return qint64(gst_util_uint64_scale(guint64(std::max<gint64>(percent, 0)),
                                                        guint64(m_value.duration), GST_FORMAT_PERCENT_MAX));
                };
                m_value.buffered.push_back({toTime(start), toTime(stop)});
            }
        }
        gst_query_unref(query);
    }
}

// The size to show the picture at, from the caps now on the appsink's pad. Before these are
// negotiated it is an invalid size, and refresh() keeps the one it had.
QSize GstPlaybin::negotiatedSize() const
{
    if (!m_videoSink)
        return {};
    QSize size;
    GstPad *pad = gst_element_get_static_pad(m_videoSink, "sink");
    if (!pad)
        return {};
    if (GstCaps *caps = gst_pad_get_current_caps(pad)) {
        GstVideoInfo info;
        if (gst_video_info_from_caps(&info, caps)) {
            int width = GST_VIDEO_INFO_WIDTH(&info);
            // Pixels need not be square: 720x576 with a pixel aspect ratio of 64:45 is shown as
            // 1024x576.
            if (GST_VIDEO_INFO_PAR_N(&info) > 0 && GST_VIDEO_INFO_PAR_D(&info) > 0)
                width = int(gst_util_uint64_scale_int(guint64(width), GST_VIDEO_INFO_PAR_N(&info),
                                                      GST_VIDEO_INFO_PAR_D(&info)));
            size = QSize(width, GST_VIDEO_INFO_HEIGHT(&info));
        }
        gst_caps_unref(caps);
    }
    gst_object_unref(pad);
    return size;
}

void GstPlaybin::notify()
{
    m_events->valueUpdated();
}

// While a seek is under way, a new one replaces whichever is waiting. Ten requests during one slow
// seek thus lead to one further seek, to the last of them.
void GstPlaybin::seekPipeline(qint64 position, double rate, bool accurate)
{
    const Seek seek{position, rate, accurate};
    if (m_seekInFlight) {
        m_queuedSeek = seek;
        return;
    }
    sendSeek(seek);
}

void GstPlaybin::sendSeek(const Seek &seek)
{
    // FLUSH drops the data already queued, so the seek takes effect at once. A keyframe seek lands
    // on the keyframe at or before the target, which is quick; an accurate one decodes on to the
    // target itself. Speed changes use the latter, as they would otherwise jump back to a
    // keyframe.
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH
                                    | (seek.accurate ? GST_SEEK_FLAG_ACCURATE
                                                     : GstSeekFlags(GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_SNAP_BEFORE)));
    // The rate is part of a GStreamer seek, so each one carries it; the factor of 1000 turns
    // microseconds into nanoseconds.
    if (!gst_element_seek(m_pipeline, seek.rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, seek.position * 1000,
                          GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE)) {
        qCWarning(lcVideoPlayer) << "seek refused at" << seek.position << "us, rate" << seek.rate;
        return;
    }
    // Noted after the pipeline has accepted the seek. A refused one is not recorded, so the next
    // request goes out directly.
    m_seekInFlight = seek;
    m_seekClock.start();
}

// Where playback is heading, the newest request first. At 10 s with a seek to 50 s under way, a
// speed change must aim at 50 s; taking m_value.position would undo the seek.
qint64 GstPlaybin::seekTarget() const
{
    if (m_queuedSeek)
        return m_queuedSeek->position;
    if (m_seekInFlight)
        return m_seekInFlight->position;
    return m_value.position;
}

void GstPlaybin::play()
{
    if (!m_pipeline || m_disposed)
        return;
    // The pipeline stands at its end and would not run from there, so playback starts over from 0.
    // With isCompleted cleared, refresh() reads the position again.
    if (m_value.isCompleted) {
        m_value.isCompleted = false;
        m_value.position = 0;
        seekPipeline(0, m_value.playbackSpeed, false);
    }
    m_value.isPlaying = true;
    // During a buffering hold isPlaying records the wish, and the message that ends the buffering
    // starts the pipeline.
    if (!m_heldForBuffering)
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    notify();
}

void GstPlaybin::pause()
{
    if (!m_pipeline || m_disposed)
        return;
    m_value.isPlaying = false;
    // Without this, the end of the buffering would still count as the end of a hold.
    m_heldForBuffering = false;
    // A finished stream is paused already and stays where it ended.
    if (!m_value.isCompleted)
        gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    notify();
}

void GstPlaybin::seekTo(qint64 position)
{
    if (!m_pipeline || m_disposed || !m_value.isInitialized || m_loading)
        return;
    // With a duration of 60,000,000, a request for 75,000,000 goes to 60,000,000 and a negative
    // one to 0. While the duration is 0, the target is 0.
    const qint64 target = std::clamp<qint64>(position, 0, std::max<qint64>(m_value.duration, 0));
    if (m_value.isCompleted) {
        m_value.isCompleted = false;
        // Left at the end: the position reads from the pipeline again after the seek.
    }
    seekPipeline(target, m_value.playbackSpeed, false);
    notify();
}

void GstPlaybin::setVolume(double volume)
{
    if (m_disposed)
        return;
    const double held = std::clamp(volume, 0.0, 1.0);
    // Before the first initialisation it is kept for the pipeline that one builds.
    if (m_pipeline)
        g_object_set(m_pipeline, "volume", held, nullptr);
    // The pipeline gets the value in any case; the listener hears only of a change.
    if (held == m_value.volume)
        return;
    m_value.volume = held;
    notify();
}

void GstPlaybin::setPlaybackSpeed(double speed)
{
    // Written as a negation so that NaN is turned away too, which `speed <= 0` would let through.
    if (m_disposed || !(speed > 0))
        return;
    const bool changed = !qFuzzyCompare(speed, m_value.playbackSpeed);
    m_value.playbackSpeed = speed;
    // The rate is changed by a seek to the place playback is heading for. Before a load has
    // finished the value is merely kept, and finishLoad() applies it.
    if (changed && m_pipeline && m_value.isInitialized && !m_loading)
        seekPipeline(seekTarget(), speed, true);
    if (changed)
        notify();
}

// Stored as given, without a check, and announced even if the value is the same as before.
void GstPlaybin::setEngineProperty(const QString &key, const QString &value)
{
    m_properties.insert(key, value);
    m_events->enginePropertiesUpdated();
}

double GstPlaybin::subtitleFontSize() const
{
    bool ok = false;
    const double size = m_properties.value(QStringLiteral("subtitle.font.size")).toDouble(&ok);
    // A missing key, text that is not a number, zero and negative sizes all give 32.
    return ok && size > 0 ? size : 32.0;
}

void GstPlaybin::setExternalSubtitle(const QUrl &url)
{
    if (m_disposed)
        return;
    m_subtitleUrl = url;
    // Numbers the fetches: if number 4 is still on its way when this makes it 5, the answer to 4
    // no longer matches in fetchSubtitle() and is dropped.
    ++m_subtitleFetch;
    m_cues.clear();
    updateSubtitle();
    // With a side file set, this turns the stream's own text off before the new cues have arrived.
    applyTracks();
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCWarning(lcVideoPlayer) << "external subtitle without an http address";
        m_events->externalSubtitleRead(-1);
        return;
    }
    QNetworkRequest request(url);
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    (void)fetchSubtitle(std::move(request), m_subtitleFetch);
}

// The caller drops the task and the coroutine runs on by itself, so it takes the request by value.
// Its outcome reaches the listener through externalSubtitleRead().
QCoro::Task<> GstPlaybin::fetchSubtitle(QNetworkRequest request, quint64 fetch)
{
    // The engine may be released while the answer is on its way.
    QPointer<GstPlaybin> self(this);
    const kv::HttpResponse answer = co_await kv::httpExchange(std::move(request), "GET", std::nullopt, subtitleLimits());
    // `self` comes first, because the other two tests read members. A differing number means that
    // another subtitle was chosen during the wait.
    if (!self || m_disposed || fetch != m_subtitleFetch)
        co_return;
    if (!answer.ok()) {
        // With a status code the log reads like "HTTP 404 Not Found"; without one, statusText
        // stands alone.
        const QString why = answer.statusCode
                                ? QStringLiteral("HTTP %1 %2").arg(*answer.statusCode).arg(answer.statusText).trimmed()
                                : answer.statusText;
        qCWarning(lcVideoPlayer).noquote() << "external subtitle failed:" << why;
        m_events->externalSubtitleRead(-1);
        co_return;
    }
    m_cues = subtitles::parse(answer.body);
    // Shows the cue for the current position at once; while paused, the poll might see no change
    // that would bring it up.
    updateSubtitle();
    m_events->externalSubtitleRead(int(m_cues.size()));
}

void GstPlaybin::setActiveSubtitleTracks(const QList<int> &indexes)
{
    m_wantedSubtitle = indexes;
    // Choosing among the stream's tracks gives up the side file, and the raised number voids a
    // fetch still under way.
    if (!m_subtitleUrl.isEmpty()) {
        m_subtitleUrl.clear();
        ++m_subtitleFetch;
        m_cues.clear();
        updateSubtitle();
    }
    applyTracks();
}

// The wish is kept, and finishLoad() applies it if no stream is loaded yet. An empty list leaves
// the audio track as it is.
void GstPlaybin::setActiveAudioTracks(const QList<int> &indexes)
{
    m_wantedAudio = indexes;
    applyTracks();
}

// Brings playbin in line with the wanted tracks. Until a load has finished the track counts cannot
// be relied on, so it returns early, and finishLoad() calls it again.
void GstPlaybin::applyTracks()
{
    if (!m_pipeline || m_loading || !m_value.isInitialized)
        return;
    if (!m_wantedAudio.isEmpty()) {
        const int index = m_wantedAudio.first();
        if (index >= 0 && index < audioTrackCount() && index != activeAudioTrack())
            g_object_set(m_pipeline, "current-audio", gint(index), nullptr);
    }
    // Only the text bit is altered, and playbin's other flags are written back as they were: 7
    // with the text turned off becomes 3.
    guint flags = 0;
    g_object_get(m_pipeline, "flags", &flags, nullptr);
    guint wanted = flags;
    // The side file's cues are drawn by the view; the stream's own text then stays off.
    if (!m_subtitleUrl.isEmpty()) {
        wanted &= ~kPlayFlagText;
    } else if (m_wantedSubtitle) {
        // An empty list means no subtitles, while no list at all leaves playbin's own choice. An
        // index out of range changes nothing.
        if (m_wantedSubtitle->isEmpty()) {
            wanted &= ~kPlayFlagText;
        } else {
            const int index = m_wantedSubtitle->first();
            if (index >= 0 && index < subtitleTrackCount()) {
                wanted |= kPlayFlagText;
                g_object_set(m_pipeline, "current-text", gint(index), nullptr);
            }
        }
    }
    if (wanted != flags)
        g_object_set(m_pipeline, "flags", wanted, nullptr);
}

// `name` must be an int property of playbin, since a gint is filled in. Without a pipeline the
// result is `absent`.
int GstPlaybin::intProperty(const char *name, int absent) const
{
    if (!m_pipeline)
        return absent;
    gint value = absent;
    g_object_get(m_pipeline, name, &value, nullptr);
    return value;
}

int GstPlaybin::activeAudioTrack() const
{
    return intProperty("current-audio", -1);
}

int GstPlaybin::activeSubtitleTrack() const
{
    if (!m_pipeline)
        return -1;
    guint flags = 0;
    g_object_get(m_pipeline, "flags", &flags, nullptr);
    // With text rendering off no subtitle is active, whatever index current-text still holds.
    return flags & kPlayFlagText ? intProperty("current-text", -1) : -1;
}

int GstPlaybin::audioTrackCount() const
{
    return intProperty("n-audio", 0);
}

int GstPlaybin::subtitleTrackCount() const
{
    return intProperty("n-text", 0);
}

void GstPlaybin::dispose()
{
    if (m_disposed)
        return;
    // Set first, so that a call reaching the engine during the teardown already finds it disposed.
    m_disposed = true;
    if (m_poll)
        m_poll->stop();
    destroyPipeline();
    m_sink.clear();
    m_lastFrame = QVideoFrame();
    m_value.isPlaying = false;
    // Ends the wait in initialize(), which would otherwise stay suspended.
    if (m_loading) {
        m_loading = false;
        Q_EMIT loadEnded(false);
    }
}

void GstPlaybin::release()
{
    dispose();
    // Later, on the event loop: a release from inside one of this object's own calls (a
    // listener of the value that ends the player) must not pull it from under that call.
    deleteLater();
}

// Takes a QVideoSink itself or an object with a videoSink property, such as QML's VideoOutput.
// Null detaches the present one.
void GstPlaybin::attachVideoOutput(QObject *videoOutput)
{
    QVideoSink *sink = qobject_cast<QVideoSink *>(videoOutput);
    if (!sink && videoOutput)
        sink = videoOutput->property("videoSink").value<QVideoSink *>();
    if (m_sink == sink)
        return;
    m_sink = sink;
    // A paused stream brings no new frame, so the new sink is given the last one shown.
    if (m_sink && m_lastFrame.isValid() && !m_disposed)
        m_sink->setVideoFrame(m_lastFrame);
}

// Runs on a streaming thread. It copies the sample into a frame of its own, leaves that in
// m_pendingFrame and posts a delivery to the UI thread. A sample of unknown format, or one that
// cannot be mapped, is dropped and playback goes on.
void GstPlaybin::takeSample(GstSample *sample)
{
    GstCaps *caps = gst_sample_get_caps(sample);
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps))
        return;
    const auto format = pixelFormatOf(GST_VIDEO_INFO_FORMAT(&info));
    if (format == QVideoFrameFormat::Format_Invalid)
        return;
    GstVideoFrame source;
    if (!gst_video_frame_map(&source, &info, buffer, GST_MAP_READ))
        return;
    QVideoFrame frame(frameFormatOf(info, format));
    if (frame.map(QVideoFrame::WriteOnly)) {
        const int planes = std::min<int>(frame.planeCount(), int(GST_VIDEO_FRAME_N_PLANES(&source)));
        for (int plane = 0; plane < planes; ++plane) {
            const auto *from = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&source, plane));
            const int fromStride = GST_VIDEO_FRAME_PLANE_STRIDE(&source, plane);
            uchar *to = frame.bits(plane);
            const int toStride = frame.bytesPerLine(plane);
            // The plane's number doubles as a component number, which fits the formats let
            // through: in 1920x1080 NV12, plane 0 has 1080 rows and plane 1 has 540.
            const int rows = GST_VIDEO_FRAME_COMP_HEIGHT(&source, plane);
            const int rowBytes = std::min(fromStride, toStride);
            // Rows may be padded differently on the two sides. With equal strides the plane is
            // copied in one piece; with 1920 against 2048, each row copies 1920 bytes and the
            // target moves on by 2048.
            if (fromStride == toStride) {
                std::memcpy(to, from, size_t(rowBytes) * size_t(rows));
                continue;
            }
            for (int row = 0; row < rows; ++row)
                std::memcpy(to + qsizetype(row) * toStride, from + qsizetype(row) * fromStride, size_t(rowBytes));
        }
        frame.unmap();
        // From nanoseconds to the microseconds Qt uses.
        if (GST_BUFFER_PTS_IS_VALID(buffer))
            frame.setStartTime(qint64(GST_BUFFER_PTS(buffer) / 1000));
    }
    gst_video_frame_unmap(&source);
    if (!frame.isValid())
        return;
    {
        // A frame not yet delivered is replaced by the newer one. If a delivery is already posted
        // it will pick this frame up, so a slow UI thread does not gather a backlog of calls.
        QMutexLocker lock(&m_frameMutex);
        m_pendingFrame = std::move(frame);
        if (m_framePosted)
            return;
        m_framePosted = true;
    }
    QMetaObject::invokeMethod(this, [this] { deliverFrame(); }, Qt::QueuedConnection);
}

void GstPlaybin::deliverFrame()
{
    QVideoFrame frame;
    {
        // The frame is taken out under the lock and shown after it, so the streaming thread does
        // not wait for the sink. As the flag is cleared under the same lock, the next frame posts
        // a new delivery.
        QMutexLocker lock(&m_frameMutex);
        frame = std::move(m_pendingFrame);
        m_pendingFrame = QVideoFrame();
        m_framePosted = false;
    }
    if (m_disposed || !frame.isValid())
        return;
    m_lastFrame = frame;
    // initialize() sets the count back to 0, so this happens once per load, with the time measured
    // from the load's start.
    if (++m_framesShown == 1) {
        m_firstFrameMs = m_loadClock.elapsed();
        m_events->firstFrameShown();
    }
    // Tested after the listener was called: if that disposed of the engine, m_sink has been
    // cleared.
    if (m_sink)
        m_sink->setVideoFrame(frame);
}

// Looks up the text for the current position and tells the listener when it differs from the last.
// Without cues the text is empty, which takes away a line still showing.
void GstPlaybin::updateSubtitle()
{
    const QString text = m_cues.empty() ? QString() : subtitles::textAt(m_cues, m_value.position);
    if (text == m_subtitleText)
        return;
    m_subtitleText = text;
    m_events->subtitleTextUpdated();
}

// Looked up by name at run time, hence the C linkage and default visibility. `url` and `headers`
// must not be null and are copied; `events` is kept as a pointer and has to live as long as the
// engine may call it. The caller frees the engine with release().
extern "C" __attribute__((visibility("default"))) GstEngineBackend *
kavul_gst_engine_create(const QUrl *url, const QHash<QString, QString> *headers, GstEngineEvents *events)
{
    return new GstPlaybin(*url, *headers, events);
}
