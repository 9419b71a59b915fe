/*
 * Lays out the danmaku lanes, tests whether one can take a new comment, and moves the scrolling
 * ones. A lane is known by its top, and items are matched to it by exact comparison, so positions
 * must be the very values computeLanes() produced.
 */
#include "danmaku/DanmakuLanes.h"

#include <cmath>

namespace tavik {

double measureLineHeight(const DanmakuRenderOptions &options)
{
    return options.fontSize * options.lineHeight;
}

std::vector<double> computeLanes(double viewHeight, double area, double lineHeight)
{
    // Written as a negation so that NaN is refused too.
    if (!(lineHeight > 0) || !std::isfinite(viewHeight))
        return {};
    // A height of 400 with line height 32 gives 6 lanes at area 0.5, and 12 less one at the full
    // area.
    int count = static_cast<int>(std::floor(viewHeight * area / lineHeight));
    if (area == 1.0)
        --count;
    std::vector<double> tops;
    tops.reserve(std::max(count, 0));
    for (int j = 0; j < count; ++j)
        tops.push_back(j * lineHeight);
    return tops;
}

bool isScrollLaneFree(const std::vector<DanmakuItem> &scrollItems, double y, double width, double viewWidth)
{
    const double W = viewWidth;
    for (const DanmakuItem &item : scrollItems) {
        if (item.yPos != y)
            continue;
        // Not yet fully entered (one placed in this frame included).
        if (W - (item.xPos + item.width) < 0)
            return false;
        if (item.width < width) {
            // The share of the older item's trip still ahead must not exceed the share the new one
            // needs to bring its left edge across the view. With W = 1000, an older width of 100
            // and a new one of 250, the limit is 0.8: at xPos 890 the share is 0.9 and the lane is
            // refused, at 670 it is 0.7.
            const double aheadShare = 1.0 - (W - item.xPos) / (W + item.width);
            if (aheadShare > W / (W + width))
                return false;
        }
    }
    return true;
}

bool isTopLaneFree(const std::vector<DanmakuItem> &staticItems, double y)
{
    for (const DanmakuItem &item : staticItems)
        if (item.content.type == DanmakuItemType::top && item.yPos == y)
            return false;
    return true;
}

bool isBottomLaneFree(const std::vector<DanmakuItem> &staticItems, double y, double lineHeight)
{
    if (!(y > lineHeight))
        return false;
    for (const DanmakuItem &item : staticItems)
        if (item.content.type == DanmakuItemType::bottom && item.yPos == y)
            return false;
    return true;
}

bool moveScrollItem(DanmakuItem &item, qint64 now, double scrollMillis, double viewWidth)
{
    if (!item.drawTick)
        item.drawTick = now;
    // The difference is zero or negative as time advances, so items move left: 16 ms of 8000 over
    // 1000 + 200 pixels is 2.4. The first call only sets the tick and moves nothing.
    item.xPos += static_cast<double>(*item.drawTick - now) / scrollMillis * (viewWidth + item.width);
    if (item.xPos < -item.width || item.xPos > viewWidth) {
        item.expired = true;
        return false;
    }
    item.drawTick = now;
    return true;
}

} // namespace tavik
