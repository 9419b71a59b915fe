#include "VideoRenderRelay.h"

#include <QMetaObject>

namespace tavik {

std::shared_ptr<VideoRenderRelay> VideoRenderRelay::create()
{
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

void VideoRenderRelay::frameRendered()
{
    QMetaObject::invokeMethod(this, [this] {
        if (m_firstFrameSent)
            return;
        m_firstFrameSent = true;
        Q_EMIT firstFrameRendered();
    }, Qt::QueuedConnection);
}

} // namespace tavik
