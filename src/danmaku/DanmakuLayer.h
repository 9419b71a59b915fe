#pragma once

#include "danmaku/DanmakuRenderer.h"
#include "playback/ui/PlayerUiSlices.h"

#include <QPointer>

namespace tavik {

class PlayerViewState;

// The player view's danmaku layer: a renderer over the video area that
// attaches itself to the player and takes new options whenever the
// published danmaku slice or its own size changes.
// The base is named with its namespace: QML's type registration reads the
// name as written and would not find the renderer otherwise, leaving the
// layer without a base type for the views that place it.
class DanmakuLayer : public tavik::DanmakuRenderer {
    Q_OBJECT
    QML_ELEMENT
    // The player view's state object (a PlayerViewState).
    Q_PROPERTY(QObject *player READ player WRITE setPlayer NOTIFY playerChanged FINAL)
public:
    explicit DanmakuLayer(QQuickItem *parent = nullptr);

    QObject *player() const;
    void setPlayer(QObject *player);

signals:
    void playerChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void sliceMayHaveChanged();
    void rebuild();

    QPointer<PlayerViewState> m_player;
    QMetaObject::Connection m_uiConnection;
    std::optional<DanmakuLayerSlice> m_slice;
};

} // namespace tavik
