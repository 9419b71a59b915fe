/*
 * Places the video picture in a clipped box, picks its renderer and ties that renderer's life to
 * the controller and the window. rebuildRenderer() makes a relay and a picture item once
 * controller, window, scene graph and core are all there; the relay's news then registers the
 * texture and reports the first frame to the controller. Texture, rectangle, first frame and size
 * changes lead to layoutPicture(), which moves the picture. dropRenderer() undoes the setup when
 * the controller is replaced, disposed or destroyed, or when the window or the surface goes.
 */
#include "VideoSurface.h"

#include "GlVideoItem.h"
#include "SwVideoItem.h"
#include "VideoController.h"
#include "VideoFit.h"
#include "VideoRenderRelay.h"
#include "VideoSurfaceState.h"

#include <QQuickWindow>
#include <QSGRectangleNode>
#include <QSGRendererInterface>

namespace tavik {

VideoSurface::VideoSurface(QQuickItem *parent)
    : QQuickItem(parent), m_state(std::make_unique<VideoSurfaceState>())
{
    setFlag(ItemHasContents, true);
    setClip(true);
    // Layout comes first, so listeners to firstFrameShown already read the new videoRect.
    connect(m_state.get(), &VideoSurfaceState::firstFrameShownChanged, this, [this] {
        layoutPicture();
        Q_EMIT firstFrameShownChanged();
    });
    connect(m_state.get(), &VideoSurfaceState::timedOut, this, &VideoSurface::timedOut);
}

VideoSurface::~VideoSurface()
{
    m_state->setController(nullptr);
    dropRenderer();
}

media::VideoController *VideoSurface::controller() const { return m_controller; }
QObject *VideoSurface::controllerObject() const { return m_controller; }
void VideoSurface::setControllerObject(QObject *controller)
{
    setController(qobject_cast<media::VideoController *>(controller));
}

void VideoSurface::setController(media::VideoController *controller)
{
    if (controller == m_controller)
        return;
    for (const auto &c : std::as_const(m_controllerConnections))
        disconnect(c);
    m_controllerConnections.clear();
    // Before m_controller changes, since the texture has to be unregistered from the old
    // controller.
    dropRenderer();
    m_controller = controller;
    m_state->setController(controller);
    if (controller) {
        m_controllerConnections << connect(controller, &media::VideoController::textureIdChanged, this, &VideoSurface::layoutPicture);
        m_controllerConnections << connect(controller, &media::VideoController::rectChanged, this, &VideoSurface::layoutPicture);
        m_controllerConnections << connect(controller, &media::VideoController::disposedChanged, this, &VideoSurface::dropRenderer);
        m_controllerConnections << connect(controller, &QObject::destroyed, this, &VideoSurface::dropRenderer);
    }
    rebuildRenderer();
    Q_EMIT controllerChanged();
}

void VideoSurface::setBackgroundColor(const QColor &color)
{
    if (color == m_background)
        return;
    m_background = color;
    layoutPicture();
    update();
    Q_EMIT backgroundColorChanged();
}

int VideoSurface::firstFrameTimeout() const { return static_cast<int>(m_state->timeout().count()); }

void VideoSurface::setFirstFrameTimeout(int ms)
{
    if (ms == firstFrameTimeout())
        return;
    // Applies to the next controller's watch.
    m_state->setTimeout(std::chrono::milliseconds(ms));
    Q_EMIT firstFrameTimeoutChanged();
}

bool VideoSurface::firstFrameShown() const { return m_state->firstFrameShown(); }

QRectF VideoSurface::videoRect() const { return m_picture ? QRectF(m_picture->position(), m_picture->size()) : QRectF(); }

bool VideoSurface::openGlSceneGraph() const
{
    QQuickWindow *w = window();
    // Only a running scene graph tells the truth: an offscreen platform
    // quietly uses the software one whatever was asked for.
    return w && w->rendererInterface() && w->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL;
}

void VideoSurface::rebuildRenderer()
{
    // An existing picture ends this at once, so it may be called whenever one of the conditions
    // may have been met.
    if (m_picture || !m_controller || m_controller->isDisposed() || !window())
        return;
    if (!window()->isSceneGraphInitialized()) {
        if (!m_sceneGraphConnection) {
            // The signal can come from the render thread; queued, the rebuild runs on the item's
            // thread. A cut connection tests false, so another window can be waited for later.
            m_sceneGraphConnection = connect(window(), &QQuickWindow::sceneGraphInitialized, this, [this] {
                disconnect(m_sceneGraphConnection);
                rebuildRenderer();
            }, Qt::QueuedConnection);
        }
        return;
    }
    auto core = m_controller->core();
    if (!core)
        return;
    m_relay = VideoRenderRelay::create();
    // The relay's news is queued and can arrive after the controller is gone or replaced; a
    // texture is registered only with the current one.
    QPointer<media::VideoController> controller = m_controller;
    connect(m_relay.get(), &VideoRenderRelay::renderContextCreated, this, [this, controller] {
        if (controller && controller == m_controller)
            m_textureId = controller->registerTexture();
    });
    connect(m_relay.get(), &VideoRenderRelay::firstFrameRendered, this, [controller] {
        if (controller)
            controller->reportFirstFrame();
    });
    const bool gl = m_controller->hardware() && openGlSceneGraph();
    if (gl)
        m_picture = new GlVideoItem(std::move(core), m_relay, this);
    else
        m_picture = new SwVideoItem(std::move(core), m_relay, this);
    m_renderPath = gl ? QStringLiteral("opengl") : QStringLiteral("software");
    layoutPicture();
    update(); // the bars follow the path
    Q_EMIT renderPathChanged();
}

void VideoSurface::dropRenderer()
{
    if (m_controller && m_textureId)
        m_controller->unregisterTexture(m_textureId);
    m_textureId = 0;
    // The renderer may hold the relay for longer, and news from it must no longer reach this
    // surface.
    if (m_relay)
        disconnect(m_relay.get(), nullptr, this, nullptr);
    m_relay.reset();
    if (m_picture) {
        // The scene graph frees the render context on its thread when the
        // item's node goes; the item itself may not outlive this call's frame.
        m_picture->setParentItem(nullptr);
        m_picture->deleteLater();
        m_picture = nullptr;
        update();
        m_renderPath.clear();
        Q_EMIT renderPathChanged();
    }
}

void VideoSurface::layoutPicture()
{
    if (!m_picture)
        return;
    const auto textureId = m_controller ? m_controller->textureId() : std::nullopt;
    const auto videoRect = m_controller ? m_controller->rect() : std::nullopt;
    // While nothing is shown the box is 1 x 1, not empty, so the software renderer can still draw
    // a first frame and report it.
    const QRectF box = videoBox(m_state->firstFrameShown(), textureId, videoRect, size());
    // libmpv draws the whole box, bars and all.
    if (auto *gl = qobject_cast<GlVideoItem *>(m_picture))
        gl->setRenderArea(boundingRect(), m_background);
    // Past this point only a moved or resized box counts; the render area above is passed on every
    // time, as the background or surface size can change while the box does not.
    if (QRectF(m_picture->position(), m_picture->size()) == box)
        return;
    m_picture->setPosition(box.topLeft());
    m_picture->setSize(box.size());
    update();
    Q_EMIT videoRectChanged();
}

void VideoSurface::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    layoutPicture();
}

void VideoSurface::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // Ends a wait on the former window, so that rebuildRenderer() can wait on the new one.
        disconnect(m_sceneGraphConnection);
        if (!value.window)
            dropRenderer();
        else
            rebuildRenderer();
    }
}

QSGNode *VideoSurface::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // In the OpenGL path libmpv fills the whole box, bars and all, beneath
    // the scene: a bar drawn here would only draw over it again.
    if (qobject_cast<GlVideoItem *>(m_picture)) {
        delete old;
        return nullptr;
    }
    // The background is drawn only where the picture is not: the picture's
    // texture is blended, and a full box under it would be filled twice per
    // frame (a real cost with a software OpenGL).
    const QRectF area = boundingRect();
    QList<QRectF> bars;
    // A width of 1 is the placeholder box of videoBox(), which counts as no picture, so one bar
    // covers everything.
    const QRectF picture = m_picture && m_picture->width() > 1 ? videoRect() & area : QRectF();
    if (picture.isEmpty()) {
        bars << area;
    } else {
        // Top and bottom run the full width, the sides only the picture's height, so no two
        // overlap. A 1000 x 562.5 picture at y 218.75 in a 1000 x 1000 area gives two bars 218.75
        // high and two sides of zero width.
        bars << QRectF(area.left(), area.top(), area.width(), picture.top() - area.top())
             << QRectF(area.left(), picture.bottom(), area.width(), area.bottom() - picture.bottom())
             << QRectF(area.left(), picture.top(), picture.left() - area.left(), picture.height())
             << QRectF(picture.right(), picture.top(), area.right() - picture.right(), picture.height());
    }
    QSGNode *root = old ? old : new QSGNode;
    // Nodes are reused between frames: one bar without a picture, four with one. Deleting a node
    // also takes it off its parent, which ends the loop.
    while (root->childCount() > bars.size())
        delete root->lastChild();
    while (root->childCount() < bars.size())
        root->appendChildNode(window()->createRectangleNode());
    for (int i = 0; i < bars.size(); ++i) {
        // The cast holds because every child comes from createRectangleNode().
        auto *bar = static_cast<QSGRectangleNode *>(root->childAtIndex(i));
        bar->setRect(bars[i].isValid() ? bars[i] : QRectF());
        bar->setColor(m_background);
    }
    return root;
}

} // namespace tavik
