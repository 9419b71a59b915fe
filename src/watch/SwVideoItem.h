#pragma once

#include <QImage>
#include <QQuickItem>
#include <memory>

namespace tavik::media {
class MpvCore;
}

namespace tavik {

class VideoRenderRelay;
class SwRenderThread;

// Draws libmpv's frames with its software render API into an image of the
// item's pixel size, on a thread of its own, and shows the image as a texture.
// Works with any scene graph (OpenGL or software).
class SwVideoItem : public QQuickItem {
    Q_OBJECT
public:
    SwVideoItem(std::shared_ptr<media::MpvCore> core, std::shared_ptr<VideoRenderRelay> relay, QQuickItem *parent);
    ~SwVideoItem() override;

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void updateTargetSize();

    std::shared_ptr<SwRenderThread> m_thread;
    std::shared_ptr<VideoRenderRelay> m_relay;
    qint64 m_shownKey = 0;
};

} // namespace tavik
