/*
 * Runs a numbered watch in which the controller's signals and a timer race to end it, each
 * callback carrying the number it was started with. Starting or stopping advances the shared
 * number, so a callback left from an earlier watch is ignored. Whichever of first frame or failure
 * wins stops the watch before the outcome is announced.
 */
#include "VideoSurfaceState.h"

#include "VideoController.h"

namespace tavik {

VideoSurfaceState::VideoSurfaceState(QObject *parent) : QObject(parent) {}

VideoSurfaceState::~VideoSurfaceState() { stopWatch(); }

void VideoSurfaceState::setController(media::VideoController *controller)
{
    if (controller == m_controller)
        return;
    stopWatch();
    m_controller = controller;
    // Cleared before the new watch starts, because both outcome handlers return early while the
    // flag is set.
    setFirstFrameShown(false);
    if (controller)
        startWatch();
}

void VideoSurfaceState::stopWatch()
{
    ++m_watch;
    if (m_timer)
        m_timer->cancel();
    m_timer.reset();
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
}

void VideoSurfaceState::startWatch()
{
    const quint64 watch = ++m_watch;
    media::VideoController *c = m_controller;
    // A frame rendered before this point sends no further signal to wait for, so the state is read
    // first.
    if (c->firstFrameRendered()) {
        onFirstFrame(watch);
        return;
    }
    if (c->isDisposed()) {
        onFailure(watch);
        return;
    }
    m_connections << connect(c, &media::VideoController::firstFrame, this, [this, watch] { onFirstFrame(watch); });
    m_connections << connect(c, &media::VideoController::disposedChanged, this, [this, watch] { onFailure(watch); });
    m_connections << connect(c, &QObject::destroyed, this, [this, watch] { onFailure(watch); });
    m_timer = Scheduler::instance().schedule(m_timeout, [this, watch] { onFailure(watch); });
}

void VideoSurfaceState::onFirstFrame(quint64 watch)
{
    if (watch != m_watch || m_firstFrameShown)
        return;
    stopWatch();
    setFirstFrameShown(true);
}

void VideoSurfaceState::onFailure(quint64 watch)
{
    if (watch != m_watch || m_firstFrameShown)
        return;
    // The watch ends here; a later first frame still shows the picture.
    const QPointer<media::VideoController> c = m_controller;
    stopWatch();
    // When destroyed() led here the QPointer already reads null, so no late connection is made.
    if (c && !c->isDisposed()) {
        // Read after stopWatch() has advanced the number, so this connection stays valid until the
        // next start or stop.
        const quint64 late = m_watch;
        m_connections << connect(c, &media::VideoController::firstFrame, this, [this, late] {
            if (late == m_watch)
                setFirstFrameShown(true);
        });
    }
    Q_EMIT timedOut();
}

void VideoSurfaceState::setFirstFrameShown(bool shown)
{
    if (shown == m_firstFrameShown)
        return;
    m_firstFrameShown = shown;
    Q_EMIT firstFrameShownChanged();
}

} // namespace tavik
