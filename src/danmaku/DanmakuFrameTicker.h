#pragma once

#include "danmaku/DanmakuRendererState.h"

#include <memory>

namespace tavik {

// A ticker on the animation driver (the display's frames in Qt Quick): the
// callback gets the time since start read from the process-wide clock.
std::unique_ptr<DanmakuTicker> makeDanmakuFrameTicker(DanmakuTicker::TickFn fn);

} // namespace tavik
