#pragma once

#include "VideoFramePacing.h"

#include <QColor>
#include <QQuickItem>
#include <QRect>
#include <QTimer>
#include <memory>

namespace tavik::media {
class MpvCore;
}

namespace tavik {

class VideoRenderRelay;
struct GlVideoRenderSide;

// Draws libmpv's pictures with its OpenGL render API into a framebuffer it
// keeps, and copies that picture into the frame the window is drawing, at the
// start of its render pass, beneath everything the scene graph then draws
// (the bullet comments, the controls). libmpv renders a new picture only when
// it has one, never holding the render thread: a picture handed over ahead of
// its display time waits, kept by libmpv, until the first frame of the window
// that starts no earlier than half a display interval before that time, and
// every other frame shows the kept one. So the window draws at whatever pace
// its other content asks for (the comments' motion, at the display's rate),
// and each picture still shows at its own time. Where the area lies in the
// frame's bottom left corner (libmpv's target starts there) and frame after
// frame brings a picture, libmpv draws straight into the frame instead, and
// the kept picture is drawn again only when a frame comes without one. A new
// picture asks for a frame of its own (at once, or at its display time when
// it waits) only when the window is not drawing frame after frame anyway, and
// else waits for the next one. The picture fills the render area wherever the item's ancestors have
// moved it this frame (fitted inside it, the background around it); nothing
// beneath the area may draw there, since it would be covered. While the item
// is hidden, pictures are taken from libmpv but not drawn. The render context
// is created on the render thread with the GL context current and freed there
// before the core is let go.
class GlVideoItem : public QQuickItem {
    Q_OBJECT
public:
    GlVideoItem(std::shared_ptr<media::MpvCore> core, std::shared_ptr<VideoRenderRelay> relay, QQuickItem *parent);
    ~GlVideoItem() override;
    // The area libmpv draws into, in the parent's coordinates (empty: the
    // item's own box): the picture fitted inside it, the rest in
    // `background`. The item's own box plays no part in the drawing.
    void setRenderArea(const QRectF &area, const QColor &background);
    // Frames so far whose picture libmpv drew straight into the frame, not
    // through the kept one.
    int framesDrawnStraight() const;

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    // What one frame of the window needs to know to draw the picture, read
    // on the GUI thread.
    struct Placement {
        QRect area;        // in the frame's device pixels, from its top left; empty: not drawn
        QSize frame;       // the frame's size in device pixels
        QColor background; // around the picture
        bool operator==(const Placement &) const = default;
    };
    friend class GlVideoNode;
    Placement placement() const;
    void watchFrames(QQuickWindow *window);
    void frameStarted();
    void pictureReady();
    void pictureDue(qint64 dueAtMicros);
    void askWhenDue();
    void requestFrame();

    std::shared_ptr<media::MpvCore> m_core;
    std::shared_ptr<VideoRenderRelay> m_relay;
    QRectF m_renderArea;
    QColor m_background = Qt::black;
    Placement m_synced;
    QMetaObject::Connection m_frameWatch;
    VideoFramePacing m_pacing;
    // Until the first picture is on screen, each picture asks for its frame
    // at once: the open waits for it.
    bool m_pacingOn = false;
    // A picture waits for the next frame of the window.
    bool m_pictureWaiting = false;
    // Makes sure that frame comes, if the running frames stop before it.
    QTimer m_frameFallback;
    // Asks for the frame that takes a waiting picture, at its time.
    QTimer m_dueTimer;
    // The render context as the render thread's jobs see it.
    std::shared_ptr<GlVideoRenderSide> m_renderSide;
};

} // namespace tavik
