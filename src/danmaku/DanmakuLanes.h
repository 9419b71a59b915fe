#pragma once

#include "danmaku/DanmakuItem.h"
#include "danmaku/DanmakuRenderOptions.h"

#include <vector>

namespace tavik {

// The lane pitch: the height of one line of "弹幕" at the options' size and
// line height (fontSize × lineHeight).
double measureLineHeight(const DanmakuRenderOptions &options);

// The tops of the lanes that fit `viewHeight` × `area` (one lane fewer at the
// full area), each `lineHeight` below the one before.
std::vector<double> computeLanes(double viewHeight, double area, double lineHeight);

// Whether lane `y` can take a new scroll item `width` wide in a view
// `viewWidth` wide: no item of the lane has its right end still outside the
// view, and none narrower (slower) than the new one would be caught up.
bool isScrollLaneFree(const std::vector<DanmakuItem> &scrollItems, double y, double width, double viewWidth);
bool isTopLaneFree(const std::vector<DanmakuItem> &staticItems, double y);
// Lanes 0 and 1 never take bottom items.
bool isBottomLaneFree(const std::vector<DanmakuItem> &staticItems, double y, double lineHeight);

// The motion of a scroll item drawn at renderer time `now`: it covers
// viewWidth + its width in `scrollMillis`. False when it has left the view
// (it is then marked expired).
bool moveScrollItem(DanmakuItem &item, qint64 now, double scrollMillis, double viewWidth);

} // namespace tavik
