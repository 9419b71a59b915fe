/*
 * Turns calls from other threads into signals on the relay's own thread, each through a queued
 * call that Qt drops if the relay is deleted first.
 */
#include "VideoRenderRelay.h"

#include <QMetaObject>
#include <chrono>

namespace tavik {

qint64 VideoRenderRelay::steadyMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::shared_ptr<VideoRenderRelay> VideoRenderRelay::create()
{
    // The last reference may go on a render thread, so deletion is posted to the relay's thread.
    return std::shared_ptr<VideoRenderRelay>(new VideoRenderRelay, [](VideoRenderRelay *r) { r->deleteLater(); });
}

void VideoRenderRelay::requestUpdate()
{
    QMetaObject::invokeMethod(this, [this] { Q_EMIT updateRequested(); }, Qt::QueuedConnection);
}

void VideoRenderRelay::contextCreated()
{
    QMetaObject::invokeMethod(this, [this] { Q_EMIT renderContextCreated(); }, Qt::QueuedConnection);
}

void VideoRenderRelay::contextFreed()
{
    QMetaObject::invokeMethod(this, [this] { Q_EMIT renderContextFreed(); }, Qt::QueuedConnection);
}

void VideoRenderRelay::pictureDueIn(qint64 micros)
{
    // Fixed before queuing, so time spent in the queue does not move the due time.
    const qint64 due = steadyMicros() + micros;
    QMetaObject::invokeMethod(this, [this, due] { Q_EMIT pictureDue(due); }, Qt::QueuedConnection);
}

void VideoRenderRelay::frameRendered()
{
    QMetaObject::invokeMethod(this, [this] {
        // Tested inside the queued call, so the flag needs no lock.
        if (m_firstFrameSent)
            return;
        m_firstFrameSent = true;
        Q_EMIT firstFrameRendered();
    }, Qt::QueuedConnection);
}

} // namespace tavik
