/*
 * Judges whether an interval dropped too many frames, picks the guard's next step and tallies the
 * interface's frame timings. No tally is kept here: counters, steps tried and the frame window
 * come in as arguments, so a caller must record a chosen step in the tried list or may be given it
 * again. The label test for 4K serves both isUhdQuality and findLowerQuality, so a step down does
 * not land on a label that counts as 4K.
 */
#include "playback/session/PerfGuardRules.h"

#include "models/PlayInfo.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tavik {

namespace {

bool namesUhd(const QString &label)
{
    const QString lower = label.toLower();
    return lower.contains(QLatin1String("4k")) || lower.contains(QLatin1String("2160p"))
        || lower.contains(QLatin1String("uhd"));
}

constexpr qint64 kJank16Micros = 16'600;
constexpr qint64 kJank33Micros = 33'300;

} // namespace

bool isPerfStrike(qint64 frameDrops, qint64 decoderDrops, qint64 mistimed, qint64 delayed, double containerFps,
                  double seconds)
{
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0))
        return false;
    // A negative difference counts as zero and cannot cancel its partner: -5 and 20 give 20.
    const auto positive = [](qint64 v) { return std::max<qint64>(0, v); };
    const qint64 count = std::max(positive(frameDrops) + positive(decoderDrops), positive(mistimed) + positive(delayed));
    if (count <= 0)
        return false;
    const double rate = std::isfinite(containerFps) && containerFps > 1 ? containerFps : 30.0;
    // At 24 frames per second over 5 s, 8 % is 9.6, so the floor of 12 applies; at 60 frames per
    // second the limit is 24.
    const double threshold = std::max(12.0, rate * seconds * 0.08);
    return double(count) >= threshold;
}

std::optional<QString> choosePerfAction(const QStringList &tried, bool danmakuOn, int effectiveFpsCap, bool uhd,
                                        bool hasLowerQuality)
{
    const QString cap = QStringLiteral("danmaku-fps-cap");
    const QString off = QStringLiteral("danmaku-off");
    const QString down = QStringLiteral("quality-down");
    // A cap of zero or less means no limit. With a limit of 24 in force a cap of 30 would change
    // nothing, so the choice moves on to danmaku-off.
    if (!tried.contains(cap) && danmakuOn && (effectiveFpsCap <= 0 || effectiveFpsCap > 30))
        return cap;
    if (!tried.contains(off) && danmakuOn)
        return off;
    if (!tried.contains(down) && uhd && hasLowerQuality)
        return down;
    return std::nullopt;
}

std::optional<QualityOption> findLowerQuality(const QList<QualityOption> &options, const QString &currentLabel)
{
    static const QRegularExpression digits(QStringLiteral("\\d{3,4}"));
    const QString current = normalizeQualityLabel(currentLabel);
    std::optional<QualityOption> best;
    // Starting below zero lets a label without three digits in a row, read as 0, still win when
    // nothing better qualifies.
    int bestNumber = -1;
    for (const QualityOption &option : options) {
        if (option.url.isEmpty() || option.vipOnly || normalizeQualityLabel(option.label) == current
            || namesUhd(option.label))
            continue;
        const QRegularExpressionMatch match = digits.match(option.label);
        const int number = match.hasMatch() ? match.captured().toInt() : 0;
        if (number > bestNumber) {
            bestNumber = number;
            best = option;
        }
    }
    return best;
}

bool isUhdQuality(const QString &label, int width, int height)
{
    if (namesUhd(label))
        return true;
    // The longer and the shorter side are tested, so an upright 2160 × 3840 picture counts too.
    return width >= 1 && height >= 1 && std::max(width, height) >= 3800 && std::min(width, height) >= 2000;
}

int effectiveDanmakuFpsCap(int viewerLimit, std::optional<int> guardOverride)
{
    if (!guardOverride || *guardOverride <= 0)
        return viewerLimit;
    if (viewerLimit <= 0)
        return *guardOverride;
    return std::min(viewerLimit, *guardOverride);
}

void addFrameTimings(UiFrameWindow &window, std::chrono::microseconds build, std::chrono::microseconds raster)
{
    ++window.frames;
    window.worstBuildMicros = std::max<qint64>(window.worstBuildMicros, build.count());
    window.worstRasterMicros = std::max<qint64>(window.worstRasterMicros, raster.count());
    // The two counts overlap: 20 ms of build and 15 ms of raster make 35 ms, which raises both
    // jank16 and jank33.
    const qint64 total = build.count() + raster.count();
    if (total > kJank16Micros)
        ++window.jank16;
    if (total > kJank33Micros)
        ++window.jank33;
}

UiFrameWindow takeUiFrameSnapshot(UiFrameWindow &window) { return std::exchange(window, UiFrameWindow{}); }

QString formatUiFrameSnapshot(const UiFrameWindow &w)
{
    return QStringLiteral("frames=%1 jank16=%2 jank33=%3 worstBuild=%4ms worstRaster=%5ms")
        .arg(w.frames)
        .arg(w.jank16)
        .arg(w.jank33)
        .arg(QString::number(double(w.worstBuildMicros) / 1000.0, 'f', 1),
             QString::number(double(w.worstRasterMicros) / 1000.0, 'f', 1));
}

} // namespace tavik
