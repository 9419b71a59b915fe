#pragma once

#include "VideoController.h"
#include "time/Clock.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <memory>

namespace tavik::media {
class VideoController;
}

namespace tavik {

// The video surface's first-frame watch: for each controller it is given,
// waits (at most the timeout) for the controller's first frame. A first frame
// in time sets firstFrameShown; a timeout, or a controller that goes away
// first, reports timedOut. The same controller again changes nothing.
class VideoSurfaceState : public QObject {
    Q_OBJECT
public:
    explicit VideoSurfaceState(QObject *parent = nullptr);
    ~VideoSurfaceState() override;

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    void setController(media::VideoController *controller);
    media::VideoController *controller() const { return m_controller; }
    bool firstFrameShown() const { return m_firstFrameShown; }

Q_SIGNALS:
    void firstFrameShownChanged();
    void timedOut();

private:
    void startWatch();
    void stopWatch();
    void onFirstFrame(quint64 watch);
    void onFailure(quint64 watch);
    void setFirstFrameShown(bool shown);

    QPointer<media::VideoController> m_controller;
    std::chrono::milliseconds m_timeout{12'000};
    bool m_firstFrameShown = false;
    quint64 m_watch = 0;
    std::unique_ptr<TimerHandle> m_timer;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tavik
