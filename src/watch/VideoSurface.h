#pragma once

#include "VideoController.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavik {

class VideoRenderRelay;
class VideoSurfaceState;

// The video of a player: a box of the background colour, clipped, holding
// the picture fitted inside it (contain). The picture is drawn by libmpv's
// render API: with OpenGL beneath the scene (libmpv then fills the whole box,
// background and all) when the controller is a hardware one and the window's
// scene graph really is OpenGL, else with the software renderer into an
// image, the surface drawing the background around it. The surface registers the texture with
// the controller, reports its first frame, and watches for that first frame
// (firstFrameTimeout, 12 s): timedOut() when it does not come in time.
class VideoSurface : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controllerObject WRITE setControllerObject NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged FINAL)
    Q_PROPERTY(int firstFrameTimeout READ firstFrameTimeout WRITE setFirstFrameTimeout NOTIFY firstFrameTimeoutChanged FINAL)
    Q_PROPERTY(bool firstFrameShown READ firstFrameShown NOTIFY firstFrameShownChanged FINAL)
    Q_PROPERTY(QString renderPath READ renderPath NOTIFY renderPathChanged FINAL)
    Q_PROPERTY(QRectF videoRect READ videoRect NOTIFY videoRectChanged FINAL)
public:
    explicit VideoSurface(QQuickItem *parent = nullptr);
    ~VideoSurface() override;

    media::VideoController *controller() const;
    void setController(media::VideoController *controller);
    QObject *controllerObject() const;
    void setControllerObject(QObject *controller);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    int firstFrameTimeout() const;
    void setFirstFrameTimeout(int ms);
    bool firstFrameShown() const;
    // "opengl", "software" or "" while nothing renders.
    QString renderPath() const { return m_renderPath; }
    // The picture's box inside the surface.
    QRectF videoRect() const;

Q_SIGNALS:
    void controllerChanged();
    void backgroundColorChanged();
    void firstFrameTimeoutChanged();
    void firstFrameShownChanged();
    void renderPathChanged();
    void videoRectChanged();
    // No first frame came within firstFrameTimeout (or the controller went first).
    void timedOut();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void rebuildRenderer();
    void dropRenderer();
    void layoutPicture();
    bool openGlSceneGraph() const;

    QPointer<media::VideoController> m_controller;
    std::unique_ptr<VideoSurfaceState> m_state;
    QColor m_background = Qt::black;
    QString m_renderPath;
    QQuickItem *m_picture = nullptr;
    std::shared_ptr<VideoRenderRelay> m_relay;
    qint64 m_textureId = 0;
    QList<QMetaObject::Connection> m_controllerConnections;
    QMetaObject::Connection m_sceneGraphConnection;
};

} // namespace tavik
