#pragma once

#include "settings/PlayerPreferences.h"

#include <QString>

namespace tavik {

// A choice written into a log line as a whole value: the type name, a point
// and the value name ("_EnhanceMode.quality"). Lines that only name the value
// use the value name alone (videoDecodeModeName and the like).
QString choiceText(VideoDecodeMode mode);
QString choiceText(EnhanceMode mode);
QString choiceText(FrameInterpolationMode mode);

} // namespace tavik
