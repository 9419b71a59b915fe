#include "GlVideoItem.h"

#include "MpvCore.h"
#include "MpvNames.h"
#include "VideoRenderRelay.h"

#include "time/Clock.h"

#include <QAbstractAnimation>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QSGNode>
#include <QScreen>
#include <atomic>
#include <cmath>
#include <functional>

namespace tavik {

namespace {
// libmpv clears the whole framebuffer it is given before it draws the
// picture, and the window's framebuffer holds the rest of the window too. Its
// clears of that framebuffer are kept to the area it owns; its own
// intermediate framebuffers are left alone. Set around each render on the
// render thread that makes it.
struct ClearLimit {
    GLuint framebuffer = 0;
    QRect area; // in the framebuffer's own rows, from the bottom; empty: no limit
};
thread_local ClearLimit t_clearLimit;
using ClearFunction = void(QOPENGLF_APIENTRYP)(GLbitfield);
std::atomic<ClearFunction> g_clear{nullptr};

void QOPENGLF_APIENTRY limitedClear(GLbitfield mask)
{
    const ClearFunction clear = g_clear.load(std::memory_order_relaxed);
    auto *f = QOpenGLContext::currentContext()->functions();
    GLint bound = 0;
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    if (t_clearLimit.area.isEmpty() || GLuint(bound) != t_clearLimit.framebuffer) {
        clear(mask);
        return;
    }
    const GLboolean scissored = f->glIsEnabled(GL_SCISSOR_TEST);
    GLint box[4] = {0, 0, 0, 0};
    f->glGetIntegerv(GL_SCISSOR_BOX, box);
    QRect limit = t_clearLimit.area;
    if (scissored)
        limit &= QRect(box[0], box[1], box[2], box[3]);
    if (limit.isEmpty())
        return;
    f->glEnable(GL_SCISSOR_TEST);
    f->glScissor(limit.x(), limit.y(), limit.width(), limit.height());
    clear(mask);
    f->glScissor(box[0], box[1], box[2], box[3]);
    if (!scissored)
        f->glDisable(GL_SCISSOR_TEST);
}

void *procAddress(void *, const char *name)
{
    QOpenGLContext *gl = QOpenGLContext::currentContext();
    if (!gl)
        return nullptr;
    auto *function = reinterpret_cast<void *>(gl->getProcAddress(name));
    if (function && qstrcmp(name, "glClear") == 0) {
        g_clear.store(reinterpret_cast<ClearFunction>(function), std::memory_order_relaxed);
        return reinterpret_cast<void *>(&limitedClear);
    }
    return function;
}

void onMpvUpdate(void *relay) { static_cast<VideoRenderRelay *>(relay)->requestUpdate(); }

// The pixels whose centres lie inside the span, as the scene graph fills a
// rectangle: what borders the area meets it with no seam.
int firstPixel(qreal edge) { return int(std::ceil(edge - 0.5)); }

} // namespace

// Lives on the render thread.
class GlVideoNode final : public QObject, public QSGNode {
    using Placement = GlVideoItem::Placement;

public:
    GlVideoNode(QQuickWindow *window, std::shared_ptr<media::MpvCore> core, std::shared_ptr<VideoRenderRelay> relay)
        : m_window(window), m_core(std::move(core)), m_relay(std::move(relay))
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
            api.render_context_set_update_callback(m_context, nullptr, nullptr);
            // libmpv's video output waits, up to 0.2 s, for a frame it has
            // handed over to be taken, and the free below waits for the video
            // output to end: a frame left waiting (the page was hidden, or
            // closed between two renders) would hold the render thread, and
            // the GUI thread in its sync, that long. Taken unseen first.
            mpv_opengl_fbo none{0, 1, 1, 0};
            int skip = 1;
            mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &none},
                                         {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            if (api.render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME)
                api.render_context_render(m_context, params);
            api.render_context_free(m_context);
            m_relay->contextFreed();
        }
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
        const auto &api = m_core->api();
        m_window->beginExternalCommands();
        // The pass draws into the window's framebuffer, or into a texture
        // when the window is grabbed: whatever is bound now.
        auto *gl = QOpenGLContext::currentContext()->functions();
        GLint framebuffer = 0;
        gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        QQuickOpenGLUtils::resetOpenGLState();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
        const uint64_t flags = api.render_context_update(m_context);
        const bool shown = !p.area.isEmpty() && !p.frame.isEmpty();
        if (shown)
            place(p);
        mpv_opengl_fbo target{framebuffer, p.frame.width(), p.frame.height(), 0};
        int flipY = 1; // a framebuffer's rows run from the bottom
        int skip = shown ? 0 : 1; // the frame is taken, so that playback goes on
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        t_clearLimit = {GLuint(framebuffer), QRect(p.area.left(), p.frame.height() - p.area.top() - p.area.height(),
                                                  p.area.width(), p.area.height())};
        api.render_context_render(m_context, params);
        t_clearLimit = {};
        QQuickOpenGLUtils::resetOpenGLState();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
        m_window->endExternalCommands();
        if (shown && (flags & MPV_RENDER_UPDATE_FRAME))
            m_relay->frameRendered();
    }

    // libmpv fits the picture between margins of the frame (shares of it,
    // which libmpv rounds down: hence the half pixel) and fills the rest of
    // the area with the background. A change is sent without waiting;
    // libmpv asks for a new frame once it has it.
    void place(const Placement &p)
    {
        if (p == m_sent)
            return;
        const auto &api = m_core->api();
        const auto share = [](int pixels, int of) { return (pixels + 0.5) / of; };
        const QRect &r = p.area;
        const std::pair<const QString &, double> margins[] = {
            {media::mpv::videoMarginRatioLeft, share(r.left(), p.frame.width())},
            {media::mpv::videoMarginRatioRight, share(p.frame.width() - r.left() - r.width(), p.frame.width())},
            {media::mpv::videoMarginRatioTop, share(r.top(), p.frame.height())},
            {media::mpv::videoMarginRatioBottom, share(p.frame.height() - r.top() - r.height(), p.frame.height())},
        };
        for (const auto &[name, value] : margins) {
            double v = value;
            api.set_property_async(m_core->handle(), 0, name.toUtf8().constData(), MPV_FORMAT_DOUBLE, &v);
        }
        if (p.background != m_sent.background) {
            QByteArray colour = p.background.name(QColor::HexArgb).toLatin1();
            char *text = colour.data();
            api.set_property_async(m_core->handle(), 0, media::mpv::background.toUtf8().constData(), MPV_FORMAT_STRING, &text);
        }
        m_sent = p;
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
        m_core->api().render_context_set_update_callback(m_context, &onMpvUpdate, m_relay.get());
        m_relay->contextCreated();
    }

    QQuickWindow *m_window;
    std::shared_ptr<media::MpvCore> m_core;
    std::shared_ptr<VideoRenderRelay> m_relay;
    mpv_render_context *m_context = nullptr;
    bool m_failed = false;
    Placement m_placement;
    Placement m_sent;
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

// An animation on the window's animation driver that runs only while a
// picture waits, and calls back at the driver's next tick (not at its start).
class VideoFrameTick final : public QAbstractAnimation {
public:
    explicit VideoFrameTick(std::function<void()> fn) : m_fn(std::move(fn)) {}
    int duration() const override { return -1; }
    void begin()
    {
        if (state() == Running)
            return;
        m_starting = true;
        start();
        m_starting = false;
    }

protected:
    void updateCurrentTime(int) override
    {
        if (m_starting)
            return;
        stop();
        m_fn();
    }

private:
    std::function<void()> m_fn;
    bool m_starting = false;
};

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
      m_frameTick(std::make_unique<VideoFrameTick>([this] {
          if (m_pictureWaiting) {
              m_pictureWaiting = false;
              update();
          }
      }))
{
    setFlag(ItemHasContents, true);
    connect(m_relay.get(), &VideoRenderRelay::updateRequested, this, &GlVideoItem::pictureReady);
    connect(m_relay.get(), &VideoRenderRelay::firstFrameRendered, this, [this] { m_pacingOn = true; });
    connect(this, &QQuickItem::windowChanged, this, &GlVideoItem::watchFrames);
    watchFrames(window());
}

GlVideoItem::~GlVideoItem() = default;

void GlVideoItem::watchFrames(QQuickWindow *window)
{
    disconnect(m_frameWatch);
    m_pacing.setDisplayInterval(displayInterval(window));
    if (window)
        m_frameWatch = connect(window, &QQuickWindow::afterAnimating, this, &GlVideoItem::frameStarted);
}

// Before the window's sync, on every frame.
void GlVideoItem::frameStarted()
{
    m_pacing.frameStarted(now());
    // This frame draws the waiting picture, whoever asked for it.
    m_pictureWaiting = false;
    // The picture follows its place in the window, which the ancestors move
    // too (a panel opening, the window in full screen), and hides with them.
    if (placement() != m_synced)
        update();
}

void GlVideoItem::pictureReady()
{
    if (!m_pacingOn || !m_pacing.framesRunning(now())) {
        update();
        return;
    }
    m_pictureWaiting = true;
    m_frameTick->begin();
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
        node = new GlVideoNode(window(), m_core, m_relay);
    m_synced = placement();
    node->sync(m_synced);
    return node;
}

} // namespace tavik
