/*
 * Joins a fixed type prefix to the result of the enum's own name function, so both log spellings
 * share one value name.
 */
#include "playback/log/ChoiceText.h"

namespace tavik {

QString choiceText(VideoDecodeMode mode)
{
    return QStringLiteral("_VideoDecodeMode.") + videoDecodeModeName(mode);
}

QString choiceText(EnhanceMode mode)
{
    return QStringLiteral("_EnhanceMode.") + enhanceModeName(mode);
}

QString choiceText(FrameInterpolationMode mode)
{
    return QStringLiteral("_FrameInterpolationMode.") + frameInterpolationModeName(mode);
}

} // namespace tavik
