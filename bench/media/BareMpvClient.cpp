/*
 * Plays one address at a time through libmpv into a plain OpenGL window. libmpv may call back on
 * threads of its own, so its callbacks only queue render() and drain() onto the window's thread,
 * where the other mpv and OpenGL calls run. A load() needs a start() that returned true before it.
 * The first swap that carried a new video frame sets the time firstFrameShown() gives, and stop()
 * clears it for the next run.
 */
#include "BareMpvClient.h"

#include <vector>

#include <QMetaObject>
#include <mpv/render_gl.h>

namespace {
void *procAddress(void *, const char *name)
{
    // libmpv looks up its OpenGL functions while the render context is created, so start() makes
    // m_gl current before that.
    QOpenGLContext *gl = QOpenGLContext::currentContext();
    return gl ? reinterpret_cast<void *>(gl->getProcAddress(name)) : nullptr;
}
} // namespace

BareMpvClient::BareMpvClient()
{
    setSurfaceType(QSurface::OpenGLSurface);
    resize(1280, 720);
}

BareMpvClient::~BareMpvClient() { stop(); }

void BareMpvClient::stop()
{
    // The render context has to go before its core, and with m_gl current, because freeing it
    // deletes OpenGL objects.
    if (m_render) {
        m_gl.makeCurrent(this);
        mpv_render_context_free(m_render);
        m_render = nullptr;
        m_gl.doneCurrent();
    }
    if (m_mpv) {
        // No new drain() is queued while the core shuts down; one already queued finds m_mpv null
        // and does nothing.
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
    }
    m_firstShown.reset();
}

bool BareMpvClient::start()
{
    stop();
    create();
    if (!m_gl.isValid() && !m_gl.create())
        return false;
    if (!m_gl.makeCurrent(this))
        return false;
    // A failure from here on leaves what was made in the members, and the next stop() frees it.
    m_mpv = mpv_create();
    if (!m_mpv)
        return false;
    mpv_set_option_string(m_mpv, "vo", "libmpv");
    mpv_set_option_string(m_mpv, "ao", "null");
    mpv_set_option_string(m_mpv, "ytdl", "no");
    if (mpv_initialize(m_mpv) < 0)
        return false;
    mpv_opengl_init_params gl{&procAddress, nullptr};
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&m_render, m_mpv, params) < 0)
        return false;
    mpv_render_context_set_update_callback(m_render, [](void *self) {
        auto *c = static_cast<BareMpvClient *>(self);
        QMetaObject::invokeMethod(c, [c] { c->render(); }, Qt::QueuedConnection);
    }, this);
    mpv_set_wakeup_callback(m_mpv, [](void *self) {
        auto *c = static_cast<BareMpvClient *>(self);
        QMetaObject::invokeMethod(c, [c] { c->drain(); }, Qt::QueuedConnection);
    }, this);
    return true;
}

void BareMpvClient::drain()
{
    // One wakeup can stand for several events, so the queue is emptied each time; the timeout of 0
    // keeps the window's thread from blocking.
    while (m_mpv) {
        mpv_event *e = mpv_wait_event(m_mpv, 0);
        if (!e || e->event_id == MPV_EVENT_NONE)
            break;
    }
}

void BareMpvClient::load(const QString &url, const QByteArray &referer)
{
    load(url, QList<QByteArray>{"Referer: " + referer});
}

void BareMpvClient::load(const QString &url, const QList<QByteArray> &headers)
{
    // The nodes point into the bytes of `headers`, which only have to outlive the set call, as
    // libmpv copies them. An array keeps a comma inside a value from splitting the header.
    std::vector<mpv_node> items(headers.size());
    for (qsizetype i = 0; i < headers.size(); ++i) {
        items[i].format = MPV_FORMAT_STRING;
        items[i].u.string = const_cast<char *>(headers[i].constData());
    }
    mpv_node_list list{int(items.size()), items.data(), nullptr};
    mpv_node node{};
    node.format = MPV_FORMAT_NODE_ARRAY;
    node.u.list = &list;
    mpv_set_property(m_mpv, "http-header-fields", MPV_FORMAT_NODE, &node);
    const QByteArray u = url.toUtf8();
    const char *cmd[] = {"loadfile", u.constData(), nullptr};
    mpv_command_async(m_mpv, 0, cmd);
}

void BareMpvClient::render()
{
    if (!m_render || !isExposed())
        return;
    m_gl.makeCurrent(this);
    const uint64_t flags = mpv_render_context_update(m_render);
    const qreal dpr = devicePixelRatio();
    // The framebuffer is measured in device pixels: 1280x720 at a ratio of 1.5 gives 1920x1080.
    mpv_opengl_fbo fbo{static_cast<int>(m_gl.defaultFramebufferObject()), int(width() * dpr), int(height() * dpr), 0};
    int flipY = 1; // the window's own framebuffer
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(m_render, params);
    m_gl.swapBuffers(this);
    // A redraw without a new video frame does not count as the first one.
    if ((flags & MPV_RENDER_UPDATE_FRAME) && !m_firstShown) {
        m_firstShown = std::chrono::steady_clock::now();
        if (m_onFirstFrame)
            m_onFirstFrame();
    }
}
