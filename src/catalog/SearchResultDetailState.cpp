/*
 * Fills one search hit's card in two stages: first the list item's own fields, then the merged
 * detail fetched through the page catalog. setItem and componentComplete may come in either order;
 * the later one starts the load, and m_started keeps it to one per object. The text and chip
 * getters compute from m_video at each call, so videoChanged is what makes bound views read them
 * again.
 */
#include "SearchResultDetailState.h"

#include "PageCatalog.h"
#include "SearchController.h"
#include "WatchNavigation.h"

#include <QPointer>
#include <QVariantMap>

namespace tavik {

SearchResultDetailState::SearchResultDetailState(QObject *parent) : QObject(parent) {}

void SearchResultDetailState::setItem(const VideoView &item)
{
    if (m_item == item)
        return;
    m_item = item;
    emit itemChanged();
    // Once the load has started, m_video belongs to it, so a later item no longer overwrites the
    // shown title.
    if (!m_started) {
        m_video = item.video;
        emit videoChanged();
    }
    if (m_complete && !m_started)
        loadDetail();
}

void SearchResultDetailState::componentComplete()
{
    m_complete = true;
    if (!m_item.video.id.isEmpty() && !m_started)
        loadDetail();
}

QCoro::Task<> SearchResultDetailState::loadDetail()
{
    m_started = true;
    // The card may be destroyed while the detail loads, so this guard is checked after the await,
    // before a member is touched.
    QPointer<SearchResultDetailState> self(this);
    auto loadMergedVideoDetailTask = loadMergedVideoDetail(m_item.video, &pageCatalog());
    VideoInfo merged = co_await loadMergedVideoDetailTask;
    if (!self)
        co_return;
    m_detailLoaded = true;
    m_video = std::move(merged);
    emit videoChanged();
}

QString SearchResultDetailState::subtitle() const
{
    return QStringList{textOrUnknown(m_video.shownType()), textOrUnknown(m_video.shownYear()),
                       textOrUnknown(m_video.shownArea()), textOrUnknown(m_video.shownRemark())}
        .join(QStringLiteral(" · "));
}

QString SearchResultDetailState::director() const { return textOrUnknown(m_video.shownDirector()); }
QString SearchResultDetailState::actors() const { return textOrUnknown(m_video.shownActor()); }
QString SearchResultDetailState::summary() const { return textOrUnknown(m_video.shownSummary()); }

QStringList SearchResultDetailState::lineLabels() const
{
    QStringList labels;
    for (const PlayLine &line : m_video.lines)
        labels.append(shownServiceText(line.label));
    return labels;
}

QVariantList SearchResultDetailState::chips() const
{
    QVariantList chips;
    if (m_video.lines.isEmpty())
        return chips;
    const QStringList &parts = m_video.lines.first().parts;
    for (int i = 0; i < parts.size(); ++i) {
        // In a paid title with kFreeChips at 6, indexes 0 to 5 carry no badge and index 6 is the
        // first that does.
        chips.append(QVariantMap{{QStringLiteral("label"), episodeChipLabel(parts.at(i))},
                                 {QStringLiteral("name"), parts.at(i)},
                                 {QStringLiteral("vip"), m_video.isCharge && i >= kFreeChips}});
    }
    return chips;
}

void SearchResultDetailState::play() const { openWatchPage(m_video); }

void SearchResultDetailState::openEpisode(int index) const
{
    if (m_video.lines.isEmpty())
        return;
    const PlayLine &line = m_video.lines.first();
    if (index < 0 || index >= line.parts.size())
        return;
    // Chips count from 0, the watch page's episode from 1: chip 0 is passed as 1, with its own
    // name.
    openWatchPage(m_video, line.play, index + 1, line.parts.at(index));
}

} // namespace tavik
