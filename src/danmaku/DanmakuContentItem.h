#pragma once

#include "models/DanmakuComment.h"

#include <QRgb>
#include <QString>

namespace tavik {

enum class DanmakuItemType { scroll, top, bottom };

// "DanmakuItemType." and the value's name.
QString danmakuItemTypeText(DanmakuItemType type);

// The longest comment text drawn, in code points. Service text has no length
// limit, and one picture per comment must stay cheap to make.
inline constexpr int kDanmakuMaxDrawnCodePoints = 200;

// What the owner hands to the renderer for one comment.
struct DanmakuContentItem {
    QString text;
    // Alpha, red, green, blue; the player always sends it opaque.
    QRgb color = 0xFFFFFFFF;
    DanmakuItemType type = DanmakuItemType::scroll;
    // Typed by the viewer: framed, 4 px wider, and a scroll one always finds a lane.
    bool selfSend = false;
    // Always false from the player; nothing reads it.
    bool highlighted = false;
    // The comment it was made from; the renderer never reads it.
    DanmakuComment extra;

    // The text actually drawn: one line, cut at kDanmakuMaxDrawnCodePoints with "…".
    QString drawnText() const;
    // For diagnostics.
    QString toString() const;
};

} // namespace tavik
