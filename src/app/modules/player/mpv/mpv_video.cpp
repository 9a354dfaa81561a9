#include "mpv_video.h"
#include "mpv_library.h"

#include <mpv/render_gl.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFramebufferObject>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <qcoro/qcorosignal.h>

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
    // The view sizes the picture for the fit; the engine fills the view.
    player->setPropertyText("keepaspect", QStringLiteral("no"));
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

// Runs on the scene graph's render thread; the item is touched only in synchronize().
class MpvRenderer : public QQuickFramebufferObject::Renderer
{
public:
    ~MpvRenderer() override
    {
        if (m_context) {
            m_api->render_context_set_update_callback(m_context, nullptr, nullptr);
            m_api->render_context_free(m_context);
        }
    }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        return new QOpenGLFramebufferObject(size, format);
    }

    void synchronize(QQuickFramebufferObject *item) override
    {
        auto *output = static_cast<MpvVideoOutput *>(item);
        MpvVideo *video = output->video();
        MpvHandle handle = video ? video->handle() : MpvHandle();
        if (handle != m_handle) {
            release();
            m_handle = handle;
            m_target = output->updateTarget();
            m_video = video;
            if (m_handle)
                create();
        }
        if (m_video && m_frames > 0) {
            for (int i = 0; i < m_frames; ++i)
                m_video->frameRendered();
            m_frames = 0;
        }
    }

    void render() override
    {
        if (!m_context)
            return;
        QOpenGLFramebufferObject *fbo = framebufferObject();
        mpv_opengl_fbo target{int(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flip = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (m_api->render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME)
            ++m_frames;
        m_api->render_context_render(m_context, params);
        QQuickOpenGLUtils::resetOpenGLState();
    }

private:
    // On libmpv's thread.
    static void onUpdate(void *data)
    {
        auto *target = static_cast<MpvUpdateTarget *>(data);
        std::lock_guard guard(target->lock);
        if (target->item)
            QMetaObject::invokeMethod(target->item, "update", Qt::QueuedConnection);
    }

    void create()
    {
        // A core exists, so libmpv is loaded.
        m_api = &mpvlib::api();
        mpv_opengl_init_params gl{procAddress, nullptr};
        const char *api = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(api)},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        const int error = m_api->render_context_create(&m_context, m_handle.get(), params);
        if (error < 0) {
            qCWarning(lcMpv) << "video renderer failed:" << m_api->error_string(error);
            m_context = nullptr;
            return;
        }
        m_api->render_context_set_update_callback(m_context, onUpdate, m_target.get());
        if (m_video) {
            const bool software = softwareGl();
            QMetaObject::invokeMethod(
                m_video,
                [c = m_video, software] {
                    if (!c)
                        return;
                    if (software)
                        c->softwareRendering();
                    c->setRendering(true);
                },
                Qt::QueuedConnection);
        }
    }

    void release()
    {
        if (m_context) {
            m_api->render_context_set_update_callback(m_context, nullptr, nullptr);
            m_api->render_context_free(m_context);
            m_context = nullptr;
        }
        m_handle.reset();
        m_target.reset();
    }

    const MpvApi *m_api{nullptr};
    MpvHandle m_handle;
    mpv_render_context *m_context{nullptr};
    std::shared_ptr<MpvUpdateTarget> m_target; // kept until the callback is gone
    QPointer<MpvVideo> m_video;
    int m_frames{0};
};

} // namespace

MpvVideoOutput::MpvVideoOutput(QQuickItem *parent)
    : QQuickFramebufferObject(parent)
    , m_target(std::make_shared<MpvUpdateTarget>())
{
    m_target->item = this;
    setTextureFollowsItemSize(true);
}

MpvVideoOutput::~MpvVideoOutput()
{
    std::lock_guard guard(m_target->lock);
    m_target->item = nullptr;
}

QQuickFramebufferObject::Renderer *MpvVideoOutput::createRenderer() const
{
    return new MpvRenderer;
}

void MpvVideoOutput::setVideo(MpvVideo *video)
{
    if (video == m_video)
        return;
    m_video = video;
    attachIfRenderable();
    Q_EMIT videoChanged();
    update();
}

void MpvVideoOutput::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickFramebufferObject::itemChange(change, value);
    if (change == ItemSceneChange)
        attachIfRenderable();
}

void MpvVideoOutput::attachIfRenderable()
{
    QQuickWindow *w = window();
    if (!m_video || !w)
        return;
    if (w->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL)
        m_video->attachView();
}
