#pragma once

#include "playback/session/PerfGuardFields.h"
#include "playback/source/QualityOption.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace tavik {

// The performance guard's decisions, apart from its timers and reads.

// Whether one interval dropped enough frames to count against playback:
// the larger of output + decoder drops and mistimed + delayed frames, at
// least 12 and at least 8 % of the frames the interval should have shown.
bool isPerfStrike(qint64 frameDrops, qint64 decoderDrops, qint64 mistimed, qint64 delayed, double containerFps,
                  double seconds);

// The guard's next step, lightest first: "danmaku-fps-cap", "danmaku-off",
// "quality-down" (4K only); none when every step is used up.
std::optional<QString> choosePerfAction(const QStringList &tried, bool danmakuOn, int effectiveFpsCap, bool uhd,
                                        bool hasLowerQuality);

// The free, non-4K option with the highest resolution number in its label
// (the earliest on ties), other than the current label.
std::optional<QualityOption> findLowerQuality(const QList<QualityOption> &options, const QString &currentLabel);

// A 4K label, or a picture of at least 3800 × 2000.
bool isUhdQuality(const QString &label, int width, int height);

// The renderer cap in force: the viewer's limit and the guard's override, the smaller when both apply.
int effectiveDanmakuFpsCap(int viewerLimit, std::optional<int> guardOverride);

// --- the user interface's frame timings ---
// One frame's build and raster times.
void addFrameTimings(UiFrameWindow &window, std::chrono::microseconds build, std::chrono::microseconds raster);
// The window's values, and the window emptied.
UiFrameWindow takeUiFrameSnapshot(UiFrameWindow &window);
// "frames=… jank16=… jank33=… worstBuild=….…ms worstRaster=….…ms".
QString formatUiFrameSnapshot(const UiFrameWindow &window);

} // namespace tavik
