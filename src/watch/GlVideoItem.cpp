#include "GlVideoItem.h"

#include "MpvCore.h"
#include "MpvNames.h"
#include "VideoRenderRelay.h"

#include "time/Clock.h"

#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <QLoggingCategory>
#include <QOpenGLVertexArrayObject>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QRunnable>
#include <QSGNode>
#include <QScreen>
#include <atomic>
#include <cmath>
#include <optional>

namespace tavik {

namespace {
Q_LOGGING_CATEGORY(lcVideoItem, "tavik.watch.video", QtWarningMsg)

void *procAddress(void *, const char *name)
{
    QOpenGLContext *gl = QOpenGLContext::currentContext();
    return gl ? reinterpret_cast<void *>(gl->getProcAddress(name)) : nullptr;
}

void onMpvUpdate(void *relay) { static_cast<VideoRenderRelay *>(relay)->requestUpdate(); }

// The pixels whose centres lie inside the span, as the scene graph fills a
// rectangle: what borders the area meets it with no seam.
int firstPixel(qreal edge) { return int(std::ceil(edge - 0.5)); }

} // namespace

// What the render thread's jobs share with the node: the render context, set
// and cleared by the node, read by the jobs, all on the render thread; half
// a display interval, set by the item; and a count the node keeps.
struct GlVideoRenderSide {
    const media::MpvApi *api = nullptr;
    mpv_handle *handle = nullptr;
    mpv_render_context *context = nullptr;
    std::shared_ptr<VideoRenderRelay> relay;
    std::atomic<qint64> halfIntervalMicros{8333};
    // Frames whose picture libmpv drew straight into the frame.
    std::atomic<int> framesStraight{0};

    // How long the next picture must still wait before a frame may take it:
    // until half a display interval before its display time. 0 when it may be
    // taken now (it has no time of its own: a redraw, a picture while paused),
    // negative when there is none. A time further ahead than libmpv ever hands
    // a picture over is not waited for.
    qint64 waitForNext() const
    {
        if (!(api->render_context_update(context) & MPV_RENDER_UPDATE_FRAME))
            return -1;
        if (!api->render_context_get_info || !api->get_time_us)
            return 0;
        mpv_render_frame_info info{};
        if (api->render_context_get_info(context, {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info}) < 0)
            return 0;
        if (!(info.flags & MPV_RENDER_FRAME_INFO_PRESENT) || (info.flags & MPV_RENDER_FRAME_INFO_REDRAW)
            || info.target_time <= 0)
            return 0;
        const qint64 wait = info.target_time - api->get_time_us(handle) - halfIntervalMicros.load(std::memory_order_relaxed);
        constexpr qint64 kLongestLead = 1'000'000;
        return wait > 0 && wait < kLongestLead ? wait : 0;
    }
};

// Lives on the render thread.
class GlVideoNode final : public QObject, public QSGNode {
    using Placement = GlVideoItem::Placement;

public:
    GlVideoNode(QQuickWindow *window, std::shared_ptr<media::MpvCore> core, std::shared_ptr<GlVideoRenderSide> side)
        : m_window(window), m_core(std::move(core)), m_side(std::move(side))
    {
        // After the pass has cleared the frame and before anything of the
        // scene is drawn into it.
        connect(window, &QQuickWindow::beforeRenderPassRecording, this, &GlVideoNode::render, Qt::DirectConnection);
    }

    ~GlVideoNode() override
    {
        // On the render thread, with the GL context current.
        if (m_context) {
            const auto &api = m_core->api();
            m_side->context = nullptr;
            api.render_context_set_update_callback(m_context, nullptr, nullptr);
            // libmpv's video output waits, up to 0.2 s, for a picture it has
            // handed over to be taken, and the free below waits for the video
            // output to end: a picture left waiting (the page was hidden, or
            // closed between two renders) would hold the render thread, and
            // the GUI thread in its sync, that long. Taken unseen first.
            mpv_opengl_fbo none{0, 1, 1, 0};
            int skip = 1;
            int block = 0;
            mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &none},
                                         {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                         {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            if (api.render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME)
                api.render_context_render(m_context, params);
            api.render_context_free(m_context);
            m_side->relay->contextFreed();
        }
        dropPicture();
        m_copy.reset();
        m_core.reset(); // may start the core's destruction
    }

    // During the scene graph's sync, the GUI thread blocked.
    void sync(const Placement &placement) { m_placement = placement; }

private:
    void render()
    {
        if (!m_context && !m_failed)
            createContext();
        if (!m_context)
            return;
        const Placement &p = m_placement;
        const bool shown = !p.area.isEmpty() && !p.frame.isEmpty();
        m_window->beginExternalCommands();
        // The pass draws into the window's framebuffer, or into a texture
        // when the window is grabbed: whatever is bound now.
        auto *gl = QOpenGLContext::currentContext()->extraFunctions();
        GLint framebuffer = 0;
        gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        QQuickOpenGLUtils::resetOpenGLState();
        const qint64 wait = m_side->waitForNext();
        bool take = wait == 0;
        if (wait > 0)
            m_side->relay->pictureDueIn(wait);
        if (shown) {
            place(p);
            // A new size, or pictures taken unseen while hidden: the kept
            // picture is drawn again from libmpv's last one.
            const bool fresh = keepPicture(p.area.size());
            if (fresh || !m_shownBefore)
                take = true;
        }
        m_shownBefore = shown;
        // A picture that follows one taken in the frame before goes straight
        // into the frame when libmpv's target, which always starts at the
        // bottom left corner, can be the area: playing with nothing else
        // moving, every frame brings a picture, and the copy would double what
        // each frame costs a software OpenGL. A frame without a picture (the
        // comments moving between two pictures) then draws the last one
        // again into the kept framebuffer, once.
        const bool cornered = p.area.left() == 0 && p.area.top() + p.area.height() == p.frame.height();
        const bool straight = shown && take && m_tookLast && cornered;
        m_tookLast = shown && take;
        if (straight) {
            renderPicture(mpv_opengl_fbo{framebuffer, p.area.width(), p.area.height(), 0});
            m_keptCurrent = false;
            m_side->framesStraight.fetch_add(1, std::memory_order_relaxed);
        } else if (!shown) {
            if (take)
                renderPicture(std::nullopt);
            m_keptCurrent = false;
        } else {
            if (take || !m_keptCurrent)
                renderPicture(mpv_opengl_fbo{GLint(m_picture), m_pictureSize.width(), m_pictureSize.height(), GL_RGBA8});
            m_keptCurrent = true;
            copyPicture(gl, GLuint(framebuffer), p);
        }
        QQuickOpenGLUtils::resetOpenGLState();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
        m_window->endExternalCommands();
    }

    // Into `target` without waiting for the picture's time (it is due, or
    // has none); with none, taken unseen, so that playback goes on while
    // hidden.
    void renderPicture(std::optional<mpv_opengl_fbo> target)
    {
        const auto &api = m_core->api();
        const bool newFrame = api.render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME;
        mpv_opengl_fbo fbo = target.value_or(mpv_opengl_fbo{0, 1, 1, 0});
        int flipY = 1; // a framebuffer's rows run from the bottom, the window's too
        int skip = target ? 0 : 1;
        int block = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        api.render_context_render(m_context, params);
        if (target && newFrame)
            m_side->relay->frameRendered();
    }

    // Whether the kept framebuffer was made anew for this size.
    bool keepPicture(QSize size)
    {
        if (m_picture && size == m_pictureSize)
            return false;
        dropPicture();
        QOpenGLContext *context = QOpenGLContext::currentContext();
        auto *gl = context->extraFunctions();
        gl->glGenTextures(1, &m_pictureStore);
        gl->glBindTexture(GL_TEXTURE_2D, m_pictureStore);
        // Eight bits a channel, the store left to the driver and told of rows
        // in BGRA: a software OpenGL (llvmpipe) then keeps it in the window's
        // own byte order, which the copy into the frame reads fastest.
        // OpenGL ES knows rows in RGBA only.
        const GLenum rows = context->isOpenGLES() ? GL_RGBA : GL_BGRA;
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.width(), size.height(), 0, rows, GL_UNSIGNED_BYTE, nullptr);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        gl->glGenFramebuffers(1, &m_picture);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, m_picture);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pictureStore, 0);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_pictureSize = size;
        return true;
    }

    void dropPicture()
    {
        QOpenGLContext *context = QOpenGLContext::currentContext();
        if (context && m_picture) {
            auto *gl = context->extraFunctions();
            gl->glDeleteFramebuffers(1, &m_picture);
            gl->glDeleteTextures(1, &m_pictureStore);
        }
        m_picture = m_pictureStore = 0;
        m_pictureSize = {};
    }

    // One copy of the kept picture into its area of the frame, pixel for pixel:
    // a textured quad, which a software OpenGL (llvmpipe) draws from a store
    // in the window's byte order for two thirds of what a framebuffer blit
    // costs it, in every frame that moves the comments.
    void copyPicture(QOpenGLExtraFunctions *gl, GLuint framebuffer, const Placement &p)
    {
        const QRect &r = p.area;
        const int bottom = p.frame.height() - r.top() - r.height();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl->glDisable(GL_SCISSOR_TEST);
        gl->glDisable(GL_DEPTH_TEST);
        gl->glDisable(GL_STENCIL_TEST);
        gl->glDisable(GL_BLEND);
        gl->glDisable(GL_CULL_FACE);
        gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (!m_copy && !m_copyFailed)
            createCopy();
        if (!m_copy) {
            gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_picture);
            gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
            gl->glBlitFramebuffer(0, 0, m_pictureSize.width(), m_pictureSize.height(), r.left(), bottom,
                                  r.left() + r.width(), bottom + r.height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
            return;
        }
        gl->glViewport(r.left(), bottom, r.width(), r.height());
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D, m_pictureStore);
        m_copy->program.bind();
        QOpenGLVertexArrayObject::Binder vao(&m_copy->vao);
        if (!m_copy->vao.isCreated())
            bindQuad();
        gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        m_copy->program.release();
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }

    // The program that draws the kept picture, in the shading language the
    // window's context speaks; on failure the copy falls back to a blit.
    void createCopy()
    {
        const QOpenGLContext *context = QOpenGLContext::currentContext();
        const bool core = !context->isOpenGLES() && context->format().profile() == QSurfaceFormat::CoreProfile;
        // Full precision where there is any: a texture coordinate must pick
        // the very texel under each pixel of a picture a few thousand wide.
        const QByteArray header = context->isOpenGLES()
            ? "#version 100\n#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n"
            : core ? "#version 150\n" : "#version 120\n";
        const QByteArray vertex = header + (core ? "in vec2 corner;\nout vec2 at;\n" : "attribute vec2 corner;\nvarying vec2 at;\n")
                                  + "void main() { at = corner * 0.5 + 0.5; gl_Position = vec4(corner, 0.0, 1.0); }\n";
        const QByteArray fragment = header + "uniform sampler2D picture;\n"
                                    + (core ? "in vec2 at;\nout vec4 colour;\nvoid main() { colour = texture(picture, at); }\n"
                                            : "varying vec2 at;\nvoid main() { gl_FragColor = texture2D(picture, at); }\n");
        auto copy = std::make_unique<Copy>();
        copy->program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertex);
        copy->program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragment);
        copy->program.bindAttributeLocation("corner", 0);
        if (!copy->program.link() || !copy->quad.create()) {
            qCWarning(lcVideoItem) << "picture copy program failed, blitting instead:" << copy->program.log();
            m_copyFailed = true;
            return;
        }
        copy->program.bind();
        copy->program.setUniformValue("picture", 0);
        copy->program.release();
        static const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        copy->quad.bind();
        copy->quad.allocate(corners, sizeof corners);
        copy->quad.release();
        copy->vao.create(); // where vertex arrays exist; the quad is bound at each draw where not
        m_copy = std::move(copy);
        if (m_copy->vao.isCreated()) {
            QOpenGLVertexArrayObject::Binder vao(&m_copy->vao);
            bindQuad();
        }
    }

    void bindQuad()
    {
        auto *gl = QOpenGLContext::currentContext()->extraFunctions();
        m_copy->quad.bind();
        gl->glEnableVertexAttribArray(0);
        gl->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        m_copy->quad.release();
    }

    // libmpv fits the picture into the whole kept framebuffer and fills the
    // rest with the background. A change is sent without waiting; libmpv
    // asks for a new frame once it has it.
    void place(const Placement &p)
    {
        if (p.background == m_sentBackground)
            return;
        const auto &api = m_core->api();
        QByteArray colour = p.background.name(QColor::HexArgb).toLatin1();
        char *text = colour.data();
        api.set_property_async(m_core->handle(), 0, media::mpv::background.toUtf8().constData(), MPV_FORMAT_STRING, &text);
        m_sentBackground = p.background;
    }

    void createContext()
    {
        mpv_opengl_init_params gl{&procAddress, nullptr};
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (m_core->api().render_context_create(&m_context, m_core->handle(), params) < 0) {
            m_context = nullptr;
            m_failed = true;
            return;
        }
        m_side->api = &m_core->api();
        m_side->handle = m_core->handle();
        m_side->context = m_context;
        m_core->api().render_context_set_update_callback(m_context, &onMpvUpdate, m_side->relay.get());
        m_side->relay->contextCreated();
    }

    QQuickWindow *m_window;
    std::shared_ptr<media::MpvCore> m_core;
    std::shared_ptr<GlVideoRenderSide> m_side;
    mpv_render_context *m_context = nullptr;
    bool m_failed = false;
    Placement m_placement;
    QColor m_sentBackground;
    bool m_shownBefore = false;
    bool m_tookLast = false; // the frame before took a picture
    bool m_keptCurrent = false; // the kept framebuffer holds the last picture
    GLuint m_picture = 0; // the kept framebuffer
    GLuint m_pictureStore = 0;
    QSize m_pictureSize;
    struct Copy {
        QOpenGLShaderProgram program;
        QOpenGLBuffer quad{QOpenGLBuffer::VertexBuffer};
        QOpenGLVertexArrayObject vao;
    };
    std::unique_ptr<Copy> m_copy;
    bool m_copyFailed = false;
};

namespace {
// Whether the item is drawn at all: shown, and not faded out entirely.
bool drawn(const QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    qreal opacity = 1;
    for (const QQuickItem *i = item; i; i = i->parentItem())
        opacity *= i->opacity();
    return opacity > 0.001;
}
} // namespace

namespace {
VideoFramePacing::Micros displayInterval(const QQuickWindow *window)
{
    const QScreen *screen = window ? window->screen() : nullptr;
    const qreal rate = screen && screen->refreshRate() >= 1 ? screen->refreshRate() : 60;
    return VideoFramePacing::Micros(qint64(1e6 / rate));
}

std::chrono::microseconds now()
{
    return Clock::instance().monotonic();
}
} // namespace

GlVideoItem::GlVideoItem(std::shared_ptr<media::MpvCore> core, std::shared_ptr<VideoRenderRelay> relay, QQuickItem *parent)
    : QQuickItem(parent), m_core(std::move(core)), m_relay(std::move(relay)), m_pacing(displayInterval(nullptr)),
      m_renderSide(std::make_shared<GlVideoRenderSide>())
{
    m_renderSide->relay = m_relay;
    setFlag(ItemHasContents, true);
    m_frameFallback.setSingleShot(true);
    m_frameFallback.setTimerType(Qt::PreciseTimer);
    connect(&m_frameFallback, &QTimer::timeout, this, [this] {
        if (m_pictureWaiting) {
            m_pictureWaiting = false;
            update();
        }
    });
    m_dueTimer.setSingleShot(true);
    m_dueTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dueTimer, &QTimer::timeout, this, &GlVideoItem::requestFrame);
    connect(m_relay.get(), &VideoRenderRelay::updateRequested, this, &GlVideoItem::pictureReady);
    connect(m_relay.get(), &VideoRenderRelay::pictureDue, this, &GlVideoItem::pictureDue);
    connect(m_relay.get(), &VideoRenderRelay::firstFrameRendered, this, [this] { m_pacingOn = true; });
    connect(this, &QQuickItem::windowChanged, this, &GlVideoItem::watchFrames);
    watchFrames(window());
}

GlVideoItem::~GlVideoItem() = default;

int GlVideoItem::framesDrawnStraight() const
{
    return m_renderSide->framesStraight.load(std::memory_order_relaxed);
}

void GlVideoItem::watchFrames(QQuickWindow *window)
{
    disconnect(m_frameWatch);
    const VideoFramePacing::Micros interval = displayInterval(window);
    m_pacing.setDisplayInterval(interval);
    m_renderSide->halfIntervalMicros.store(interval.count() / 2, std::memory_order_relaxed);
    if (window)
        m_frameWatch = connect(window, &QQuickWindow::afterAnimating, this, &GlVideoItem::frameStarted);
}

// Before the window's sync, on every frame.
void GlVideoItem::frameStarted()
{
    m_pacing.frameStarted(now());
    // This frame draws the waiting picture, whoever asked for it.
    m_pictureWaiting = false;
    m_frameFallback.stop();
    // The picture follows its place in the window, which the ancestors move
    // too (a panel opening, the window in full screen), and hides with them.
    if (placement() != m_synced)
        update();
}

// libmpv has a new picture (or wants the last one drawn again).
void GlVideoItem::pictureReady()
{
    if (!m_pacingOn) {
        update();
        return;
    }
    // The render thread tells when it is due, without a frame; a frame asked
    // for before then would draw the kept picture once more for nothing.
    askWhenDue();
}

void GlVideoItem::askWhenDue()
{
    QQuickWindow *w = window();
    if (!w) {
        update();
        return;
    }
    w->scheduleRenderJob(QRunnable::create([side = m_renderSide] {
        if (!side->context)
            return;
        const qint64 wait = side->waitForNext();
        if (wait >= 0)
            side->relay->pictureDueIn(wait);
    }), QQuickWindow::NoStage);
}

void GlVideoItem::pictureDue(qint64 dueAtMicros)
{
    const qint64 left = dueAtMicros - VideoRenderRelay::steadyMicros();
    if (left <= 0) {
        m_dueTimer.stop();
        requestFrame();
        return;
    }
    // Whole milliseconds, rounded up: a frame asked a little early would find
    // the picture not due yet.
    m_dueTimer.start(int((left + 999) / 1000));
}

// A frame at once when the window is idle; else the next running frame, or
// one of its own when the frames stop before it. Not a frame asked at the
// animation driver's next tick: the render loop draws one more frame after
// an animation that stops, and that frame, a new picture's later, made the
// frames look running with nothing else to draw, so that a clip drew two
// frames for each of its pictures.
void GlVideoItem::requestFrame()
{
    const auto at = now();
    if (!m_pacingOn || !m_pacing.framesRunning(at)) {
        update();
        return;
    }
    m_pictureWaiting = true;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_pacing.nextFrameLatest() - at);
    m_frameFallback.start(int(std::max<qint64>(0, wait.count())));
}

GlVideoItem::Placement GlVideoItem::placement() const
{
    Placement p;
    QQuickWindow *w = window();
    if (!w)
        return p;
    const qreal dpr = w->effectiveDevicePixelRatio();
    const QRectF local = m_renderArea.isEmpty() || !parentItem() ? boundingRect() : mapRectFromItem(parentItem(), m_renderArea);
    const QRectF scene = mapRectToScene(local);
    p.frame = (QSizeF(w->size()) * dpr).toSize();
    p.background = m_background;
    if (drawn(this) && scene.width() > 0 && scene.height() > 0) {
        const int left = firstPixel(scene.left() * dpr), right = firstPixel(scene.right() * dpr);
        const int top = firstPixel(scene.top() * dpr), bottom = firstPixel(scene.bottom() * dpr);
        p.area = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & QRect(QPoint(0, 0), p.frame);
    }
    return p;
}

void GlVideoItem::setRenderArea(const QRectF &area, const QColor &background)
{
    if (area == m_renderArea && background == m_background)
        return;
    m_renderArea = area;
    m_background = background;
    update();
}

QSGNode *GlVideoItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<GlVideoNode *>(old);
    if (!node)
        node = new GlVideoNode(window(), m_core, m_renderSide);
    m_synced = placement();
    node->sync(m_synced);
    return node;
}

} // namespace tavik
