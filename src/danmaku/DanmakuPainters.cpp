/*
 * Decides when the scrolling and the fixed comment layers need drawing again, and prepares their
 * items for it. Both painters change the items in place: one without a picture gets its texts laid
 * out, which also gives it the width that placement needs. Scrolling items are then moved for the
 * current time, while fixed ones are centred.
 */
#include "danmaku/DanmakuPainters.h"

#include "danmaku/DanmakuLanes.h"

namespace tavik {

bool DanmakuLayerLook::differsFrom(const DanmakuLayerLook &o) const
{
    return count != o.count || font.size != o.font.size || font.weightIndex != o.font.weightIndex
        || font.family != o.font.family || strokeWidth != o.strokeWidth || pixelRatio != o.pixelRatio
        || opacity != o.opacity || pictureGeneration != o.pictureGeneration || size != o.size;
}

bool ScrollDanmakuPainter::shouldRepaint(const ScrollDanmakuPainter &previous) const
{
    return (running && look.count != 0) || look.differsFrom(previous.look);
}

void ScrollDanmakuPainter::paintScrollLayer(std::vector<DanmakuItem> &items, DanmakuTextMeasurer &measurer) const
{
    // Expired items are passed over but stay in the list; nothing is erased while drawing.
    for (DanmakuItem &item : items) {
        if (!item.expired)
            paintScrollItem(item, measurer);
    }
}

bool ScrollDanmakuPainter::paintScrollItem(DanmakuItem &item, DanmakuTextMeasurer &measurer) const
{
    if (!item.hasPicture())
        ensureItemTexts(item, measurer, look.font, look.strokeWidth);
    return moveScrollItem(item, now, scrollMillis, look.size.width());
}

bool StaticDanmakuPainter::shouldRepaint(const StaticDanmakuPainter &previous) const
{
    return look.differsFrom(previous.look);
}

void StaticDanmakuPainter::paintStaticLayer(std::vector<DanmakuItem> &items, DanmakuTextMeasurer &measurer) const
{
    for (DanmakuItem &item : items) {
        if (!item.hasPicture())
            ensureItemTexts(item, measurer, look.font, look.strokeWidth);
        // Set once, so later repaints do not extend the item's lifetime.
        if (!item.drawTick)
            item.drawTick = now;
        // In a layer 800 wide, an item of 200 lands at 300; one of 1000 lands at -100 and
        // overhangs both edges equally.
        item.xPos = (look.size.width() - item.width) / 2;
    }
}

} // namespace tavik
