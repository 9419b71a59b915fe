#include "GlVideoItem.h"

#include "MpvCore.h"
#include "VideoRenderRelay.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <qsgtexture_platform.h>

namespace tavik {

namespace {
void *procAddress(void *, const char *name)
{
    QOpenGLContext *gl = QOpenGLContext::currentContext();
    return gl ? reinterpret_cast<void *>(gl->getProcAddress(name)) : nullptr;
}

void onMpvUpdate(void *relay) { static_cast<VideoRenderRelay *>(relay)->requestUpdate(); }

// Lives on the render thread. The frame is drawn in the window's
// beforeRendering, outside its render pass.
class GlVideoNode final : public QObject, public QSGSimpleTextureNode {
public:
    GlVideoNode(QQuickWindow *window, std::shared_ptr<media::MpvCore> core, std::shared_ptr<VideoRenderRelay> relay)
        : m_window(window), m_core(std::move(core)), m_relay(std::move(relay))
    {
        setOwnsTexture(true);
        setFiltering(QSGTexture::Linear);
        connect(window, &QQuickWindow::beforeRendering, this, &GlVideoNode::render, Qt::DirectConnection);
    }

    ~GlVideoNode() override
    {
        // On the render thread, with the GL context current.
        if (m_context) {
            m_core->api().render_context_set_update_callback(m_context, nullptr, nullptr);
            m_core->api().render_context_free(m_context);
            m_relay->contextFreed();
        }
        m_core.reset(); // may start the core's destruction
    }

    // During the scene graph's sync, the GUI thread blocked. A new frame is
    // drawn when libmpv asked for one or the framebuffer changed size; other
    // repaints of the scene show the last one again.
    void sync(const QRectF &rect, const QSizeF &renderSize, bool frameRequested)
    {
        const QSizeF logical = renderSize.isEmpty() ? rect.size() : renderSize;
        const QSize size = (logical * m_window->effectiveDevicePixelRatio()).toSize().expandedTo(QSize(1, 1));
        if (!m_fbo || m_fbo->size() != size) {
            m_fbo = std::make_unique<QOpenGLFramebufferObject>(size);
            // Without an alpha channel the texture is drawn opaque: nothing
            // beneath the picture is filled in for nothing.
            setTexture(QNativeInterface::QSGOpenGLTexture::fromNative(m_fbo->texture(), m_window, size, {}));
            frameRequested = true;
        }
        setRect(rect);
        m_renderPending = m_renderPending || frameRequested;
    }

private:
    void render()
    {
        if (!m_renderPending || !m_fbo)
            return;
        m_renderPending = false;
        if (!m_context && !m_failed)
            createContext();
        if (!m_context)
            return;
        m_window->beginExternalCommands();
        QQuickOpenGLUtils::resetOpenGLState();
        const auto &api = m_core->api();
        const uint64_t flags = api.render_context_update(m_context);
        mpv_opengl_fbo target{static_cast<int>(m_fbo->handle()), m_fbo->width(), m_fbo->height(), 0};
        int flipY = 0; // the framebuffer is drawn upright by the scene graph
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        api.render_context_render(m_context, params);
        QQuickOpenGLUtils::resetOpenGLState();
        m_window->endExternalCommands();
        markDirty(QSGNode::DirtyMaterial);
        if (flags & MPV_RENDER_UPDATE_FRAME)
            m_relay->frameRendered();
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
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    mpv_render_context *m_context = nullptr;
    bool m_failed = false;
    bool m_renderPending = false;
};
} // namespace

GlVideoItem::GlVideoItem(std::shared_ptr<media::MpvCore> core, std::shared_ptr<VideoRenderRelay> relay, QQuickItem *parent)
    : QQuickItem(parent), m_core(std::move(core)), m_relay(std::move(relay))
{
    setFlag(ItemHasContents, true);
    connect(m_relay.get(), &VideoRenderRelay::updateRequested, this, [this] {
        m_frameRequested = true;
        update();
    });
}

void GlVideoItem::setRenderSize(const QSizeF &size)
{
    if (size == m_renderSize)
        return;
    m_renderSize = size;
    update();
}

QSGNode *GlVideoItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<GlVideoNode *>(old);
    // An empty item keeps its node: the render context goes only with the item.
    if (width() <= 0 || height() <= 0)
        return node;
    if (!node)
        node = new GlVideoNode(window(), m_core, m_relay);
    node->sync(boundingRect(), m_renderSize, m_frameRequested);
    m_frameRequested = false;
    return node;
}

} // namespace tavik
