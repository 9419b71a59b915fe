#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QQuickWindow;

namespace tavik {

// One finished frame as the toolkit reports it, in microseconds.
struct FrameTiming {
    qint64 buildStart = 0;
    qint64 buildFinish = 0;
    qint64 rasterStart = 0;
    qint64 rasterFinish = 0;
};

// Collects frame timings and writes a summary line to frame_stats.log every
// 300 frames or after 10 s, whichever comes first.
class FrameStatsCollector : public QObject {
    Q_OBJECT
public:
    FrameStatsCollector();

    void addBatch(const std::vector<FrameTiming> &frames);
    // Measures the frames of a Qt Quick window: synchronisation is the build
    // phase, rendering the raster phase (both on the render thread).
    void attach(QQuickWindow *window);

    const std::vector<qint64> &rasterMicros() const { return m_raster; }

private:
    std::vector<qint64> m_raster;
    std::vector<qint64> m_build;
    qint64 m_lastFlushAt = 0;
};

// The line written for the given samples (without the time stamp prefix).
QString formatFrameStats(std::vector<qint64> raster, std::vector<qint64> build);
void writeFrameStats(const std::vector<qint64> &raster, const std::vector<qint64> &build);

// Reads "TAVIK_FRAME_STATS"; when it is "1" creates the collector. Returns it
// (owned by the process) or null.
FrameStatsCollector *enableFrameStats();
FrameStatsCollector *frameStatsCollector();

} // namespace tavik
