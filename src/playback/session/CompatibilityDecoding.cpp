/*
 * Decides from the system's version text and the cached settings whether playback uses
 * compatibility decoding.
 */
#include "playback/session/CompatibilityDecoding.h"

#include "platform/OsVersion.h"

#include <QRegularExpression>

namespace tavik {

bool needsCompatibilityDecoding(const QString &osVersionText)
{
    static const QRegularExpression triple(QStringLiteral("(\\d+)\\.(\\d+)\\.(\\d+)"));
    QRegularExpressionMatch last;
    for (auto it = triple.globalMatch(osVersionText); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return false;
    // A run too long for a number counts as 0.
    const auto number = [&last](int group) {
        bool ok = false;
        const int value = last.captured(group).toInt(&ok);
        return ok ? value : 0;
    };
    const int major = number(1);
    const int minor = number(2);
    const int build = number(3);
    // An oversized first number reads as 0 and so lands here as well.
    if (major < 10)
        return true;
    // 10.0.17133 gives true, 10.0.17134 false. Build 0 is excluded, which also covers a build
    // number too long to read.
    return major == 10 && minor == 0 && build >= 1 && build <= 17133;
}

bool needsCompatibilityDecoding() { return needsCompatibilityDecoding(platform::osVersionText()); }

bool compatibilityAtSetUp(std::optional<bool> cachedCompatibilityFlag,
                          std::optional<VideoDecodeMode> cachedDecodeMode,
                          const std::function<bool()> &systemNeedsCompatibility)
{
    // An absent flag counts as false and an absent mode never equals Cpu, so the system is asked
    // only when neither cached value decides.
    if (cachedCompatibilityFlag.value_or(false) || cachedDecodeMode == VideoDecodeMode::Cpu)
        return true;
    return systemNeedsCompatibility();
}

} // namespace tavik
