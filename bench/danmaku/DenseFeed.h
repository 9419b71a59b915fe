#pragma once

#include "danmaku/DanmakuRendererHandle.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <random>

namespace tavik::bench {

// Comments of a busy episode minute: a steady stream with bursts of 40
// added at once, mostly scrolling, some at the top and bottom.
class DenseFeed : public QObject {
public:
    DenseFeed(std::shared_ptr<DanmakuRendererHandle> handle, int perSecond, int burstEverySeconds);
    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }
    qint64 added() const { return m_added; }

private:
    void step();
    DanmakuContentItem next();

    std::shared_ptr<DanmakuRendererHandle> m_handle;
    QTimer m_timer;
    std::mt19937 m_random{20240601};
    int m_perSecond;
    int m_burstEveryTicks;
    int m_ticks = 0;
    double m_owed = 0;
    qint64 m_added = 0;
};

} // namespace tavik::bench
