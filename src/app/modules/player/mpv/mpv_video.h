#pragma once

// The video output of an MpvPlayer: libmpv's render interface (OpenGL) drawn under a Qt
// Quick scene. MpvVideo sets the engine up for it; the item draws whatever MpvVideo it is
// given, from the first frame its window renders with OpenGL.

#include "mpv_player.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <mutex>

class MpvVideo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player controller")
    Q_PROPERTY(MpvPlayer *player READ player CONSTANT)
    Q_PROPERTY(bool rendering READ rendering NOTIFY renderingChanged)

public:
    // Points the engine at the render interface ("vo" "libmpv", "vid" "auto") with "hwdec"
    // "auto-safe" or "no"; "no" as well once the view turns out to render without a
    // graphics processor.
    MpvVideo(MpvPlayer *player, bool hardwareDecoding, QObject *parent = nullptr);

    MpvPlayer *player() const { return m_player; }
    MpvHandle handle() const { return m_player ? m_player->handle() : MpvHandle(); }
    bool hardwareDecoding() const { return m_hardware; }

    // True once a view's renderer is set up on the engine.
    bool rendering() const { return m_rendering; }
    // Whether a view that can render (OpenGL) has been given this video.
    bool viewAttached() const { return m_viewAttached; }
    // Waits until the attached view renders, at most `timeout`; at once without a view.
    QCoro::Task<> waitForView(std::chrono::milliseconds timeout = std::chrono::seconds(3));

    Q_INVOKABLE void pause();

    // From the view.
    void attachView() { m_viewAttached = true; }
    // The view renders without a graphics processor: hardware decoding is turned off.
    void softwareRendering();
    void setRendering(bool rendering);
    // Frames drawn so far (tests, diagnostics).
    int framesRendered() const { return m_frames; }
    void frameRendered() { ++m_frames; }

signals:
    void renderingChanged();

private:
    QPointer<MpvPlayer> m_player;
    bool m_hardware{false};
    bool m_viewAttached{false};
    bool m_rendering{false};
    int m_frames{0};
};

// The item a renderer asks to repaint from libmpv's thread; cleared when the item goes.
struct MpvUpdateTarget
{
    std::mutex lock;
    QQuickItem *item{nullptr};
};

class MpvUnderlay;

// Draws the video straight into its window's framebuffer, under the scene (before the
// scene's render pass records), at the item's place: no framebuffer of its own that the
// scene would draw a second time. What lies under the item in the scene must not paint
// over it; the window's clear colour is painted before it and covered by it. On a software
// rasteriser the picture is converted in memory and copied into the framebuffer instead.
class MpvVideoOutput : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MpvVideo *video READ video WRITE setVideo NOTIFY videoChanged)
    // True: the picture keeps the stream's own aspect, and the item is expected to have it;
    // false: the picture is stretched to the item.
    Q_PROPERTY(bool keepAspect READ keepAspect WRITE setKeepAspect NOTIFY keepAspectChanged)

public:
    explicit MpvVideoOutput(QQuickItem *parent = nullptr);
    ~MpvVideoOutput() override;

    MpvVideo *video() const { return m_video; }
    const std::shared_ptr<MpvUpdateTarget> &updateTarget() const { return m_target; }
    void setVideo(MpvVideo *video);
    bool keepAspect() const { return m_keepAspect; }
    void setKeepAspect(bool keep);

    // On a software rasteriser libmpv converts the picture in memory (true, the default) or
    // runs its shaders there as on a graphics processor (false). Read when a video's
    // renderer is made.
    static void setMemoryRendering(bool enabled);
    static bool memoryRendering();

signals:
    void videoChanged();
    void keepAspectChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void releaseResources() override;

private:
    // The scene is rendered again when libmpv has a new frame (from its update callback).
    Q_INVOKABLE void requestFrame();
    // Where the engine puts the picture in the window, as engine options.
    Q_INVOKABLE void applyPlacement(QRectF target, QSizeF window);
    void attachIfRenderable();
    void connectWindow(QQuickWindow *window);
    void synchronize();
    void dropUnderlay();

    QPointer<MpvVideo> m_video;
    std::shared_ptr<MpvUpdateTarget> m_target;
    QPointer<QQuickWindow> m_window;
    MpvUnderlay *m_underlay{nullptr}; // lives on the render thread
    QRectF m_placed;                  // the placement last handed to the engine
    QSizeF m_placedWindow;
    bool m_keepAspect{true};
};
