#pragma once

#include <QQuickItem>
#include <memory>

namespace tavik::media {
class MpvCore;
}

namespace tavik {

class VideoRenderRelay;

// Draws libmpv's frames with its OpenGL render API into a framebuffer of the
// item's own size, on the render thread before the window's frame, and shows
// that framebuffer as an opaque texture, so the scene graph draws nothing
// that lies beneath the picture. A frame is rendered only when libmpv has a
// new one (or the size changed); the scene's other repaints reuse it. The
// render context is created there with the GL context current and freed
// there before the core is let go.
class GlVideoItem : public QQuickItem {
    Q_OBJECT
public:
    GlVideoItem(std::shared_ptr<media::MpvCore> core, std::shared_ptr<VideoRenderRelay> relay, QQuickItem *parent);
    // The size the picture will have once shown (empty: the item's own). The
    // first frame is drawn at that size, so showing it needs no new render.
    void setRenderSize(const QSizeF &size);

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    std::shared_ptr<media::MpvCore> m_core;
    std::shared_ptr<VideoRenderRelay> m_relay;
    QSizeF m_renderSize;
    bool m_frameRequested = true;
};

} // namespace tavik
