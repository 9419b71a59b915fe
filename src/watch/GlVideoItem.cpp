#include "GlVideoItem.h"

#include "MpvCore.h"
#include "VideoRenderRelay.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickOpenGLUtils>

namespace tavik {

namespace {
void *procAddress(void *, const char *name)
{
    QOpenGLContext *gl = QOpenGLContext::currentContext();
    return gl ? reinterpret_cast<void *>(gl->getProcAddress(name)) : nullptr;
}

void onMpvUpdate(void *relay) { static_cast<VideoRenderRelay *>(relay)->requestUpdate(); }

class GlVideoRenderer final : public QQuickFramebufferObject::Renderer {
public:
    GlVideoRenderer(std::shared_ptr<media::MpvCore> core, std::shared_ptr<VideoRenderRelay> relay)
        : m_core(std::move(core)), m_relay(std::move(relay))
    {
    }

    ~GlVideoRenderer() override
    {
        // On the render thread, with the GL context current.
        if (m_context) {
            m_core->api().render_context_set_update_callback(m_context, nullptr, nullptr);
            m_core->api().render_context_free(m_context);
            m_relay->contextFreed();
        }
        m_core.reset(); // may start the core's destruction
    }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        return new QOpenGLFramebufferObject(size);
    }

    void render() override
    {
        if (!m_context && !m_failed)
            createContext();
        if (!m_context)
            return;
        const auto &api = m_core->api();
        const uint64_t flags = api.render_context_update(m_context);
        QOpenGLFramebufferObject *fbo = framebufferObject();
        mpv_opengl_fbo target{static_cast<int>(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flipY = 0; // the framebuffer is drawn upright by the scene graph
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        api.render_context_render(m_context, params);
        QQuickOpenGLUtils::resetOpenGLState();
        if (flags & MPV_RENDER_UPDATE_FRAME)
            m_relay->frameRendered();
    }

private:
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

    std::shared_ptr<media::MpvCore> m_core;
    std::shared_ptr<VideoRenderRelay> m_relay;
    mpv_render_context *m_context = nullptr;
    bool m_failed = false;
};
} // namespace

GlVideoItem::GlVideoItem(std::shared_ptr<media::MpvCore> core, std::shared_ptr<VideoRenderRelay> relay, QQuickItem *parent)
    : QQuickFramebufferObject(parent), m_core(std::move(core)), m_relay(std::move(relay))
{
    connect(m_relay.get(), &VideoRenderRelay::updateRequested, this, &QQuickItem::update);
}

QQuickFramebufferObject::Renderer *GlVideoItem::createRenderer() const
{
    return new GlVideoRenderer(m_core, m_relay);
}

} // namespace tavik
