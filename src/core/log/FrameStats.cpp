/*
 * Turns frame timings into percentile lines in frame_stats.log. enableFrameStats creates the
 * process's collector when the environment asks for it, and attach feeds it from a window, one
 * frame at a time, through addBatch. There the durations pile up in two parallel lists, which are
 * written and cleared together.
 */
#include "log/FrameStats.h"

#include "log/AppLog.h"
#include "log/FrameTimingSource.h"
#include "time/Clock.h"

#include <algorithm>
#include <memory>

namespace tavik {

namespace {
std::unique_ptr<FrameStatsCollector> &collectorSlot()
{
    static std::unique_ptr<FrameStatsCollector> c;
    return c;
}

QString millis(qint64 micros)
{
    return QString::number(double(micros) / 1000.0, 'f', 1);
}

// Needs a non-empty list in ascending order. The index is rounded down: with 300 samples p50 reads
// index 149, p95 284 and p99 296; with one sample all four figures are equal.
QString summary(const std::vector<qint64> &sorted)
{
    const auto pick = [&](int p) { return sorted[(sorted.size() - 1) * p / 100]; };
    return QStringLiteral("p50=") + millis(pick(50)) + QStringLiteral(" p95=") + millis(pick(95))
           + QStringLiteral(" p99=") + millis(pick(99)) + QStringLiteral(" max=")
           + millis(sorted.back());
}
} // namespace

FrameStatsCollector::FrameStatsCollector() : m_lastFlushAt(Clock::instance().wallMicros()) {}

void FrameStatsCollector::addBatch(const std::vector<FrameTiming> &frames)
{
    for (const FrameTiming &f : frames) {
        m_raster.push_back(f.rasterFinish - f.rasterStart);
        m_build.push_back(f.buildFinish - f.buildStart);
    }
    if (m_raster.empty())
        return;
    const qint64 now = Clock::instance().wallMicros();
    // Time is checked only when frames arrive. If 40 frames are followed by a 12 s pause, the next
    // frame brings the line, with frames=41.
    if (m_raster.size() < 300 && now - m_lastFlushAt < 10'000'000)
        return;
    m_lastFlushAt = now;
    writeFrameStats(m_raster, m_build);
    m_raster.clear();
    m_build.clear();
}

void FrameStatsCollector::attach(QQuickWindow *window)
{
    FrameTimingSource &source = FrameTimingSource::instance();
    source.setWindow(window);
    // The listener may be called after the collector is gone; the guarded pointer is then null and
    // the frame is ignored.
    QPointer<FrameStatsCollector> self(this);
    source.addListener([self](const FrameTiming &timing) {
        if (self)
            self->addBatch({timing});
    });
}

// Takes copies because it sorts them, leaving the caller's order alone. The lists are sorted
// separately, so the raster and build figures at one percentile may come from different frames.
QString formatFrameStats(std::vector<qint64> raster, std::vector<qint64> build)
{
    if (raster.empty())
        return {};
    std::sort(raster.begin(), raster.end());
    std::sort(build.begin(), build.end());
    // A frame of exactly 16'600 microseconds is not counted; one of 40'000 counts in both totals.
    const auto jank16 = std::count_if(raster.begin(), raster.end(), [](qint64 v) { return v > 16'600; });
    const auto jank33 = std::count_if(raster.begin(), raster.end(), [](qint64 v) { return v > 33'300; });
    QString line = QStringLiteral("frames=%1 raster_ms ").arg(raster.size()) + summary(raster);
    // Raster may have samples while build has none; summary would then read past an empty list.
    line += QStringLiteral(" | build_ms ") + (build.empty() ? QString() : summary(build));
    line += QStringLiteral(" | jank>16ms=%1 jank>33ms=%2").arg(jank16).arg(jank33);
    return line;
}

void writeFrameStats(const std::vector<qint64> &raster, const std::vector<qint64> &build)
{
    try {
        if (raster.empty())
            return;
        const QString line = QLatin1Char('[') + logTimestampNow() + QStringLiteral("] ")
                             + formatFrameStats(raster, build) + QLatin1Char('\n');
        appendToDataFile(QStringLiteral("frame_stats.log"), line.toUtf8());
    } catch (...) {
    }
}

// Blanks around the value are ignored, but "true" does not enable it. Further calls return the
// same collector and log nothing more.
FrameStatsCollector *enableFrameStats()
{
    try {
        if (qEnvironmentVariable("TAVIK_FRAME_STATS").trimmed() != QStringLiteral("1"))
            return nullptr;
        if (!collectorSlot()) {
            collectorSlot() = std::make_unique<FrameStatsCollector>();
            writeAppLog(QStringLiteral("FRAME_STATS enabled (TAVIK_FRAME_STATS=1)"));
        }
        return collectorSlot().get();
    } catch (...) {
        return nullptr;
    }
}

// Null until enableFrameStats has created the collector.
FrameStatsCollector *frameStatsCollector() { return collectorSlot().get(); }

} // namespace tavik
