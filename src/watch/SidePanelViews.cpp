/*
 * Lets QML call the side panel's display rules, mostly by passing arguments on to free functions.
 * It keeps no state, so a view must pass the title, line key or order again whenever one changes.
 * Lists go out as QVariantList, with records or maps as their entries.
 */
#include "SidePanelViews.h"

#include "SidePanelRules.h"
#include "WatchTargets.h"
#include "models/DisplayFormat.h"

namespace tavik {

QVariantList SidePanelViews::lines(const VideoInfo &video) const
{
    QVariantList list;
    for (const PlayLine &line : video.lines)
        list.append(QVariant::fromValue(line));
    return list;
}

int SidePanelViews::selectedLineIndex(const VideoInfo &video, const QString &lineKey) const
{
    const PlayLine *line = findPlayLine(video, lineKey);
    // findPlayLine points into video.lines, so the distance from the list's start is the index.
    return line ? int(line - video.lines.constData()) : -1;
}

QStringList SidePanelViews::selectedLineParts(const VideoInfo &video, const QString &lineKey) const
{
    const PlayLine *line = findPlayLine(video, lineKey);
    return line ? line->parts : QStringList();
}

QString SidePanelViews::commentTotalText(const VideoInfo &video) const { return QString::number(video.commentTotal); }

QString SidePanelViews::likeLabel(const Comment &comment) const
{
    // Zero likes show the action's word instead of a number.
    return comment.likes != 0 ? QString::number(comment.likes) : QStringLiteral("点赞");
}

QString SidePanelViews::replyLabel(const Comment &comment) const
{
    return comment.replyTotal != 0 ? QString::number(comment.replyTotal) : QStringLiteral("评论");
}

int SidePanelViews::episodeColumns(double availableWidth) const { return episodeGridColumns(availableWidth); }

QVariantList SidePanelViews::episodeCells(const QStringList &lineParts, bool descending, const QString &currentPart,
                                          bool paidTitle) const
{
    QVariantList cells;
    cells.reserve(lineParts.size());
    for (qsizetype k = 0; k < lineParts.size(); ++k) {
        // Only the reading order is reversed: with three parts, descending takes indexes 2, 1, 0.
        const QString &name = lineParts.at(descending ? lineParts.size() - 1 - k : k);
        // The mark is looked up in lineParts itself, so an episode keeps it in both orders.
        // Selection goes by name, so a name listed twice is selected in both cells.
        cells.append(QVariantMap{{QStringLiteral("name"), name},
                                 {QStringLiteral("label"), episodeChipLabel(name)},
                                 {QStringLiteral("selected"), name == currentPart},
                                 {QStringLiteral("vip"), episodeHasVipMark(lineParts, name, paidTitle)}});
    }
    return cells;
}

// The qualifier is needed: a bare scoreText would find this method and call itself without end.
QString SidePanelViews::scoreText(double score) const { return tavik::scoreText(score); }

QString SidePanelViews::tagText(const VideoInfo &video) const { return videoTagText(video); }

QString SidePanelViews::introMeta(const VideoInfo &video) const { return introMetaText(video); }

QString SidePanelViews::orUnknown(const QString &text) const { return textOrUnknown(text); }

QString SidePanelViews::commentTime(const QString &created) const { return commentTimeText(created); }

// Trimmed first, so that a leading space does not become the initial.
QString SidePanelViews::initial(const QString &name) const { return firstGrapheme(name.trimmed()); }

} // namespace tavik
