#include "mpv_video.h"
#include "mpv_library.h"

#include <mpv/render_gl.h>

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QRunnable>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>

MpvVideo::MpvVideo(MpvPlayer *player, bool hardwareDecoding, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_hardware(hardwareDecoding)
{
    if (!player)
        return;
    player->setPropertyText("vo", QStringLiteral("libmpv"));
    // "auto-safe": only the hardware decoders known to work; "auto" may pick ones that
    // decode wrongly or fall back frame by frame.
    player->setPropertyText("hwdec", hardwareDecoding ? QStringLiteral("auto-safe") : QStringLiteral("no"));
    player->setPropertyText("vid", QStringLiteral("auto"));
}

QCoro::Task<> MpvVideo::waitForView(std::chrono::milliseconds timeout)
{
    if (!m_viewAttached || m_rendering)
        co_return;
    QPointer<MpvVideo> self(this);
    co_await qCoro(this, &MpvVideo::renderingChanged, timeout);
    Q_UNUSED(self);
}

void MpvVideo::pause()
{
    if (m_player)
        m_player->pause();
}

void MpvVideo::softwareRendering()
{
    // No graphics processor to decode on: probing for one at every file only costs time.
    if (m_player && m_hardware)
        m_player->setPropertyText("hwdec", QStringLiteral("no"));
}

void MpvVideo::setRendering(bool rendering)
{
    if (rendering == m_rendering)
        return;
    m_rendering = rendering;
    Q_EMIT renderingChanged();
}

namespace {

// A rasteriser on the processor (Mesa's llvmpipe or softpipe, SwiftShader, Windows' GDI
// renderer) in place of a graphics processor.
bool softwareGl()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    const auto *text = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
    const QByteArray renderer = QByteArray(text ? text : "").toLower();
    for (const char *name : {"llvmpipe", "softpipe", "swiftshader", "software", "gdi generic"}) {
        if (renderer.contains(name))
            return true;
    }
    return false;
}

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

} // namespace

// The render side of an MpvVideoOutput: its libmpv render context, on the scene graph's
// render thread. The item hands it what to draw while the scene is synchronised (the UI
// thread waits then), and it draws when the scene's render pass begins.
class MpvUnderlay : public QObject
{
public:
    explicit MpvUnderlay(QQuickWindow *window) : m_window(window) {}
    ~MpvUnderlay() override { release(); }

    struct State
    {
        MpvHandle handle;
        std::shared_ptr<MpvUpdateTarget> target;
        QPointer<MpvVideo> video;
        bool shown{false};
        QSize framebuffer; // pixels
    };

    // While synchronising. Returns the frames drawn since the last call.
    int synchronize(State state)
    {
        if (state.handle != m_state.handle) {
            release();
            m_created = false;
        }
        m_state = std::move(state);
        return std::exchange(m_frames, 0);
    }

    // At the start of the scene's render pass: the clear colour is down, nothing else yet.
    void render()
    {
        if (!m_state.handle || !m_state.shown || m_state.framebuffer.isEmpty())
            return;
        m_window->beginExternalCommands();
        if (!m_created) {
            m_created = true;
            create();
        }
        if (m_context) {
            // The scene's last frame leaves its pipeline state behind, depth test included;
            // libmpv draws its picture at the far plane, which that test rejects against the
            // depth just cleared, leaving only libmpv's black background.
            QQuickOpenGLUtils::resetOpenGLState();
            const bool frame = m_api->render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME;
            if (frame)
                ++m_frames;
            if (m_software)
                renderInMemory(frame);
            else
                renderWithShaders();
            QQuickOpenGLUtils::resetOpenGLState();
        }
        m_window->endExternalCommands();
    }

private:
    void renderWithShaders()
    {
        QOpenGLContext *gl = QOpenGLContext::currentContext();
        mpv_opengl_fbo target{int(gl ? gl->defaultFramebufferObject() : 0), m_state.framebuffer.width(),
                              m_state.framebuffer.height(), 0};
        // The window's framebuffer has its origin at the bottom left.
        int flip = 1;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        m_api->render_context_render(m_context, params);
    }

    // Without a graphics processor the rasteriser runs libmpv's shaders on the processor,
    // slower than libmpv's own converter into memory: the picture is made there, only when
    // it changes, and copied into the window at each frame.
    void renderInMemory(bool changed)
    {
        auto *f = QOpenGLContext::currentContext()->extraFunctions();
        const QSize size = m_state.framebuffer;
        if (size != m_imageSize) {
            m_imageSize = size;
            m_stride = (size_t(size.width()) * 4 + 63) / 64 * 64;
            m_image.reset(static_cast<uchar *>(std::aligned_alloc(64, m_stride * size_t(size.height()))));
            if (!m_texture) {
                f->glGenTextures(1, &m_texture);
                f->glGenFramebuffers(1, &m_framebuffer);
            }
            f->glBindTexture(GL_TEXTURE_2D, m_texture);
            f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                            nullptr);
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            f->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
            f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
            changed = true;
        }
        if (!m_image)
            return;
        if (changed) {
            int sizeParam[2] = {size.width(), size.height()};
            const char *format = "rgb0";
            size_t stride = m_stride;
            mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, sizeParam},
                                         {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>(format)},
                                         {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                         {MPV_RENDER_PARAM_SW_POINTER, m_image.get()},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            m_api->render_context_render(m_context, params);
            f->glBindTexture(GL_TEXTURE_2D, m_texture);
            f->glPixelStorei(GL_UNPACK_ROW_LENGTH, int(m_stride / 4));
            f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                               m_image.get());
            f->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
        // The picture's first row is its top; the window's is its bottom.
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, QOpenGLContext::currentContext()->defaultFramebufferObject());
        f->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, size.height(), size.width(), 0, GL_COLOR_BUFFER_BIT,
                             GL_NEAREST);
    }

    // On libmpv's thread.
    static void onUpdate(void *data)
    {
        auto *target = static_cast<MpvUpdateTarget *>(data);
        std::lock_guard guard(target->lock);
        if (target->item)
            QMetaObject::invokeMethod(target->item, "requestFrame", Qt::QueuedConnection);
    }

    void create()
    {
        // A core exists, so libmpv is loaded.
        m_api = &mpvlib::api();
        const bool rasteriser = softwareGl();
        m_software = rasteriser && MpvVideoOutput::memoryRendering();
        mpv_opengl_init_params gl{procAddress, nullptr};
        const char *api = m_software ? MPV_RENDER_API_TYPE_SW : MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(api)},
                                     {m_software ? MPV_RENDER_PARAM_INVALID : MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        const int error = m_api->render_context_create(&m_context, m_state.handle.get(), params);
        if (error < 0) {
            qCWarning(lcMpv) << "video renderer failed:" << m_api->error_string(error);
            m_context = nullptr;
            return;
        }
        m_updateTarget = m_state.target;
        m_api->render_context_set_update_callback(m_context, onUpdate, m_updateTarget.get());
        if (m_state.video) {
            QMetaObject::invokeMethod(
                m_state.video,
                [c = m_state.video, software = rasteriser] {
                    if (!c)
                        return;
                    if (software)
                        c->softwareRendering();
                    c->setRendering(true);
                },
                Qt::QueuedConnection);
        }
    }

    // With the window's graphics context current (render stage, or its invalidation).
    void release()
    {
        if (m_context) {
            m_api->render_context_set_update_callback(m_context, nullptr, nullptr);
            m_api->render_context_free(m_context);
            m_context = nullptr;
        }
        m_updateTarget.reset();
        if (QOpenGLContext *gl = QOpenGLContext::currentContext(); gl && m_texture) {
            gl->extraFunctions()->glDeleteFramebuffers(1, &m_framebuffer);
            gl->extraFunctions()->glDeleteTextures(1, &m_texture);
        }
        m_texture = 0;
        m_framebuffer = 0;
        m_image.reset();
        m_imageSize = QSize();
    }

    QQuickWindow *m_window;
    State m_state;
    bool m_created{false};
    const MpvApi *m_api{nullptr};
    mpv_render_context *m_context{nullptr};
    std::shared_ptr<MpvUpdateTarget> m_updateTarget; // kept until the callback is gone
    int m_frames{0};
    bool m_software{false};
    // The picture in memory and its copy as a texture (software rasteriser only).
    struct FreeImage
    {
        void operator()(uchar *p) const { std::free(p); }
    };
    std::unique_ptr<uchar, FreeImage> m_image;
    QSize m_imageSize;
    size_t m_stride{0};
    GLuint m_texture{0};
    GLuint m_framebuffer{0};
};

namespace {

// Frees an underlay on the render thread, with the graphics context current.
class UnderlayCleanup : public QRunnable
{
public:
    explicit UnderlayCleanup(MpvUnderlay *underlay) : m_underlay(underlay) {}
    void run() override { delete m_underlay; }

private:
    MpvUnderlay *m_underlay;
};

} // namespace

namespace {
std::atomic_bool g_memoryRendering{true};
} // namespace

void MpvVideoOutput::setMemoryRendering(bool enabled)
{
    g_memoryRendering = enabled;
}

bool MpvVideoOutput::memoryRendering()
{
    return g_memoryRendering;
}

MpvVideoOutput::MpvVideoOutput(QQuickItem *parent)
    : QQuickItem(parent)
    , m_target(std::make_shared<MpvUpdateTarget>())
{
    m_target->item = this;
}

MpvVideoOutput::~MpvVideoOutput()
{
    {
        std::lock_guard guard(m_target->lock);
        m_target->item = nullptr;
    }
    dropUnderlay();
}

void MpvVideoOutput::setVideo(MpvVideo *video)
{
    if (video == m_video)
        return;
    m_video = video;
    m_placed = QRectF();
    // An item made in C++ with a parent got its window while it was being constructed,
    // before itemChange() reached this class.
    connectWindow(window());
    attachIfRenderable();
    Q_EMIT videoChanged();
    requestFrame();
}

void MpvVideoOutput::setKeepAspect(bool keep)
{
    if (keep == m_keepAspect)
        return;
    m_keepAspect = keep;
    m_placed = QRectF();
    Q_EMIT keepAspectChanged();
    requestFrame();
}

void MpvVideoOutput::requestFrame()
{
    if (m_window)
        m_window->update();
}

void MpvVideoOutput::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        connectWindow(value.window);
        attachIfRenderable();
    } else if (change == ItemVisibleHasChanged) {
        requestFrame();
    }
}

void MpvVideoOutput::releaseResources()
{
    dropUnderlay();
    QQuickItem::releaseResources();
}

void MpvVideoOutput::dropUnderlay()
{
    if (m_underlay && m_window)
        m_window->scheduleRenderJob(new UnderlayCleanup(m_underlay), QQuickWindow::BeforeSynchronizingStage);
    m_underlay = nullptr;
}

void MpvVideoOutput::connectWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window) {
        dropUnderlay();
        m_window->disconnect(this);
    }
    m_window = window;
    if (!window || window->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        return;
    connect(window, &QQuickWindow::beforeSynchronizing, this, &MpvVideoOutput::synchronize, Qt::DirectConnection);
    connect(
        window, &QQuickWindow::sceneGraphInvalidated, this,
        [this] {
            delete m_underlay;
            m_underlay = nullptr;
        },
        Qt::DirectConnection);
}

// On the render thread while the UI thread waits: the item may be read.
void MpvVideoOutput::synchronize()
{
    QQuickWindow *w = window();
    if (!w)
        return;
    if (!m_underlay) {
        m_underlay = new MpvUnderlay(w);
        connect(w, &QQuickWindow::beforeRenderPassRecording, m_underlay, &MpvUnderlay::render, Qt::DirectConnection);
    }
    const qreal dpr = w->effectiveDevicePixelRatio();
    const QSizeF windowPixels = QSizeF(w->size()) * dpr;
    const QRectF scene = mapRectToScene(boundingRect());
    const QRectF target(scene.topLeft() * dpr, scene.size() * dpr);
    MpvUnderlay::State state;
    state.handle = m_video ? m_video->handle() : MpvHandle();
    state.target = m_target;
    state.video = m_video;
    state.shown = isVisible() && !target.isEmpty();
    state.framebuffer = windowPixels.toSize();
    const int frames = m_underlay->synchronize(std::move(state));
    if (m_video) {
        for (int i = 0; i < frames; ++i)
            m_video->frameRendered();
    }
    if (m_video && (target != m_placed || windowPixels != m_placedWindow)) {
        m_placed = target;
        m_placedWindow = windowPixels;
        QMetaObject::invokeMethod(this, "applyPlacement", Qt::QueuedConnection, Q_ARG(QRectF, target),
                                  Q_ARG(QSizeF, windowPixels));
    }
}

void MpvVideoOutput::applyPlacement(QRectF target, QSizeF window)
{
    MpvPlayer *player = m_video ? m_video->player() : nullptr;
    if (!player || target.isEmpty() || window.isEmpty())
        return;
    // The engine fits a picture of the item's aspect inside the window, scales that about
    // the window's centre and moves it by fractions of its scaled size; its own zoom and
    // pan work only while it keeps the aspect. The aspect is overridden only to stretch:
    // the stream's parameters the view sizes the item by include the override, so keeping
    // one would keep the item's shape for good.
    const double aspect = target.width() / target.height();
    const double fitted = window.width() / window.height() > aspect ? window.height() * aspect : window.width();
    const double scale = target.width() / fitted;
    const double panX = (target.x() - (window.width() - target.width()) / 2) / target.width();
    const double panY = (target.y() - (window.height() - target.height()) / 2) / target.height();
    const auto number = [](double v) { return QString::number(v, 'f', 6); };
    player->setPropertyText("video-aspect-override", m_keepAspect ? QStringLiteral("-1") : number(aspect));
    player->setPropertyText("video-scale-x", number(scale));
    player->setPropertyText("video-scale-y", number(scale));
    player->setPropertyText("video-pan-x", number(std::clamp(panX, -3.0, 3.0)));
    player->setPropertyText("video-pan-y", number(std::clamp(panY, -3.0, 3.0)));
}

void MpvVideoOutput::attachIfRenderable()
{
    QQuickWindow *w = window();
    if (!m_video || !w)
        return;
    if (w->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL)
        m_video->attachView();
}
