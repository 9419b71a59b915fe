#pragma once

#include "danmaku/DanmakuRendererHandle.h"
#include "danmaku/DanmakuRendererState.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

class QSGImageNode;
class QSGOpacityNode;

namespace tavik {

// Counters of the view's own work, for the benchmark.
struct DanmakuRendererStats {
    // Scene updates of each layer and the microseconds spent in them.
    qint64 scrollUpdates = 0;
    qint64 fixedUpdates = 0;
    qint64 lastNodeUpdateMicros = 0;
    qint64 texturesUploaded = 0;
    // Pictures of the items drawn from their texts.
    qint64 textLayerPaints = 0;
};

// The bullet-comment view: comments scroll right to left over the video or
// stand centred at the top and bottom. Two layers in the scene graph, each
// drawing its items' cached pictures as textures with the layer's opacity;
// motion is computed on the GUI thread at each animation tick, and the scroll
// layer's nodes are updated only at the frame-rate cap's interval. Takes no
// pointer input.
class DanmakuRenderer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit DanmakuRenderer(QQuickItem *parent = nullptr);
    // Tests and the benchmark choose the text measurer and ticker.
    DanmakuRenderer(DanmakuRendererEnv env, QQuickItem *parent);
    ~DanmakuRenderer() override;

    std::shared_ptr<DanmakuRendererHandle> handle() const { return m_handle; }
    // Receives the handle once; at once when the renderer already exists.
    void setOnCreated(std::function<void(std::shared_ptr<DanmakuRendererHandle>)> onCreated);
    // The view's options: applied when they differ from those in force.
    void setOptions(const DanmakuRenderOptions &options);

    DanmakuRendererState &rendererState() { return *m_state; }
    const DanmakuRendererStats &stats() const { return m_stats; }

signals:
    // After each scene update of a layer (render thread in a threaded loop).
    void sceneUpdated();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    struct Slot {
        QSGImageNode *node = nullptr;
        quint32 serial = 0;
        bool attached = false;
        bool scroll = true;
    };
    struct SceneRoot;

    void init(DanmakuRendererEnv env);
    void afterNextFrame(std::function<void()> fn);
    void runFrameCallbacks();
    void readPixelRatio();
    void itemRemoved(DanmakuItem &item);
    void syncLayer(std::vector<DanmakuItem> &items, QSGOpacityNode *layer, bool scroll);
    QRectF itemRect(const DanmakuItem &item, bool scroll) const;
    void syncTextLayer(std::vector<DanmakuItem> &items, QSGOpacityNode *layer, bool scroll);

    std::shared_ptr<DanmakuRendererState> m_state;
    std::shared_ptr<DanmakuRendererHandle> m_handle;
    std::function<void(std::shared_ptr<DanmakuRendererHandle>)> m_onCreated;
    std::vector<std::function<void()>> m_frameCallbacks;
    std::vector<std::function<void()>> m_runningCallbacks;
    bool m_scrollDirty = true;
    bool m_fixedDirty = true;
    bool m_disposing = false;
    // Render side: the node pool, the free slots and the slots given back
    // since the last scene update.
    std::vector<Slot> m_slots;
    std::vector<int> m_freeSlots;
    std::vector<int> m_retiredSlots;
    // Each layer's items without a picture, drawn from their texts; null when none.
    QSGImageNode *m_scrollText = nullptr;
    QSGImageNode *m_fixedText = nullptr;
    DanmakuRendererStats m_stats;
    QMetaObject::Connection m_frameConnection;
};

} // namespace tavik
