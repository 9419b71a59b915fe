#pragma once

#include <QQuickFramebufferObject>
#include <memory>

namespace tavik::media {
class MpvCore;
}

namespace tavik {

class VideoRenderRelay;

// Draws libmpv's frames with its OpenGL render API into a framebuffer of the
// item's own size, inside the scene graph on the render thread. The render
// context is created there with the GL context current and freed there before
// the core is let go.
class GlVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
public:
    GlVideoItem(std::shared_ptr<media::MpvCore> core, std::shared_ptr<VideoRenderRelay> relay, QQuickItem *parent);
    Renderer *createRenderer() const override;

private:
    std::shared_ptr<media::MpvCore> m_core;
    std::shared_ptr<VideoRenderRelay> m_relay;
};

} // namespace tavik
