/*
 * Flattens and shortens a comment's text on a copy, leaving the stored text whole, and builds the
 * readable forms of an item and its type.
 */
#include "danmaku/DanmakuContentItem.h"

namespace tavik {

QString danmakuItemTypeText(DanmakuItemType type)
{
    switch (type) {
    case DanmakuItemType::top:
        return QStringLiteral("DanmakuItemType.top");
    case DanmakuItemType::bottom:
        return QStringLiteral("DanmakuItemType.bottom");
    case DanmakuItemType::scroll:
        break;
    }
    return QStringLiteral("DanmakuItemType.scroll");
}

QString DanmakuContentItem::drawnText() const
{
    QString line = text;
    // One line: breaks would make a picture taller than its lane.
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    qsizetype cut = 0;
    int points = 0;
    while (cut < line.size() && points < kDanmakuMaxDrawnCodePoints) {
        // A surrogate pair counts as one point and is never split, so 201 emoji of two units each
        // are cut after 400 units. A high surrogate at the very end counts alone.
        cut += (line.at(cut).isHighSurrogate() && cut + 1 < line.size()) ? 2 : 1;
        ++points;
    }
    if (cut >= line.size())
        return line;
    return line.left(cut) + QStringLiteral("…");
}

QString DanmakuContentItem::toString() const
{
    // The type name is what follows the prefix written by danmakuItemTypeText(), so the two must
    // change together.
    QString s = QStringLiteral("DanmakuContentItem<?>(text=\"") + text + QStringLiteral("\", color=0x")
        + QString::number(color, 16) + QStringLiteral(", type=")
        + danmakuItemTypeText(type).mid(QStringLiteral("DanmakuItemType.").size());
    if (selfSend)
        s += QStringLiteral(", selfSend");
    s += QStringLiteral(". extra=") + extra.key() + QStringLiteral(")");
    return s;
}

} // namespace tavik
