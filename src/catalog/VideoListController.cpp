/*
 * Keeps a filtered title list as one state value and loads it page by page. Every change is made
 * on a copy of m_state and goes through publish, which emits stateChanged only for a real
 * difference. A reset starts again at page 1 under a new generation number, while an append keeps
 * the current one. After each await that number decides whether the result still belongs to the
 * list.
 */
#include "VideoListController.h"

#include "services/CatalogService.h"

#include <QPointer>

namespace tavik {

namespace {

// Only the word "default" means no restriction and leaves the field out of the query; any other
// value, even an empty one, is passed on unchanged.
std::optional<QString> restriction(const QString &value)
{
    if (value == QStringLiteral("default"))
        return std::nullopt;
    return value;
}

// The service's filter words for the charge flag.
std::optional<QString> chargeWord(std::optional<bool> charge)
{
    if (!charge)
        return std::nullopt;
    return *charge ? QStringLiteral("paid") : QStringLiteral("free");
}

// The list for new inputs, empty and about to load its first page.
VideoListState freshList(VideoListState state, CatalogService *catalog, qint64 channelId, QString area, QString type,
                         QString year, std::optional<bool> charge, QString sort)
{
    state.catalog = catalog;
    state.channelId = channelId;
    state.area = std::move(area);
    state.type = std::move(type);
    state.year = std::move(year);
    state.charge = charge;
    state.sort = std::move(sort);
    state.items.clear();
    state.page = 1;
    state.hasMore = false;
    state.loading = true;
    state.loadingMore = false;
    state.error = {};
    return state;
}

} // namespace

VideoListController::VideoListController(CatalogService &catalog, qint64 channelId, QString area, QString type,
                                         QString year, std::optional<bool> charge, QString sort, QObject *parent)
    : QObject(parent),
      m_state(freshList({}, &catalog, channelId, std::move(area), std::move(type), std::move(year), charge,
                        std::move(sort)))
{
    reloadVideoList();
}

void VideoListController::publish(const VideoListState &next)
{
    // Comparing first spares the views a refresh when nothing moved; after disposal the state
    // stays as it was.
    if (m_disposed || next == m_state)
        return;
    m_state = next;
    emit stateChanged();
}

void VideoListController::reloadVideoList()
{
    if (m_disposed)
        return;
    VideoListState next = m_state;
    next.items.clear();
    next.page = 1;
    next.hasMore = false;
    next.loading = true;
    next.loadingMore = false;
    next.error = {};
    publish(next);
    loadVideoPage(1, Mode::Reset);
}

void VideoListController::loadMoreVideos()
{
    // loadVideoPage sets loadingMore before it first suspends, so repeated calls while a page is
    // on its way are turned away here.
    if (m_disposed || !m_state.hasMore || m_state.loading || m_state.loadingMore)
        return;
    loadVideoPage(m_state.page + 1, Mode::Append);
}

QCoro::Task<> VideoListController::loadVideoPage(int page, Mode mode)
{
    QPointer<VideoListController> self(this);
    // An append started at generation 1 is outdated when a reset raises the number to 2: its late
    // result then fails the comparison after the await and cannot land in the new list.
    quint64 generation = m_generation;
    if (mode == Mode::Reset) {
        generation = ++m_generation;
        // Gives up the requests of the older load; the token taken further down belongs to the new
        // one.
        m_requests.renew();
    } else {
        VideoListState next = m_state;
        next.loadingMore = true;
        next.error = {};
        publish(next);
    }
    // The filter as it was when the page was asked for.
    VideoListQuery query;
    query.limit = kVideoListPageSize;
    query.sort = restriction(m_state.sort);
    query.channel = m_state.channelId;
    query.page = page;
    query.area = restriction(m_state.area);
    query.type = restriction(m_state.type);
    query.year = restriction(m_state.year);
    query.charge = chargeWord(m_state.charge);
    auto request = m_state.catalog->fetchVideoList(std::move(query), m_requests.token());

    QList<VideoInfo> items;
    std::exception_ptr failure;
    try {
        items = co_await request;
    } catch (...) {
        failure = std::current_exception();
    }
    // The self check must come first, since the controller may have been destroyed during the
    // await and its members can't be read then.
    if (!self || self->m_disposed || self->m_generation != generation)
        co_return;
    VideoListState next = self->m_state;
    // A failure leaves items, page and hasMore as they are, so the next loadMoreVideos asks for
    // the same page again.
    if (failure) {
        next.error = LoadFailure(failure);
    } else {
        // A full page is taken as a sign of more: 20 titles set hasMore, 19 clear it. With exactly
        // 40 titles a third, empty page is asked for, and its 0 titles end the list.
        next.hasMore = items.size() == kVideoListPageSize;
        if (mode == Mode::Reset)
            next.items = std::move(items);
        else
            next.items.append(items);
        next.page = page;
        next.error = {};
    }
    next.loading = false;
    next.loadingMore = false;
    self->publish(next);
}

void VideoListController::updateVideoListInputs(CatalogService &catalog, qint64 channelId, QString area,
                                                QString type, QString year, std::optional<bool> charge,
                                                QString sort)
{
    if (m_disposed)
        return;
    if (&catalog == m_state.catalog && channelId == m_state.channelId && area == m_state.area
        && type == m_state.type && year == m_state.year && charge == m_state.charge && sort == m_state.sort)
        return;
    // The new inputs must be in m_state before the reload, because loadVideoPage builds its query
    // from there.
    publish(freshList(m_state, &catalog, channelId, std::move(area), std::move(type), std::move(year), charge,
                      std::move(sort)));
    reloadVideoList();
}

void VideoListController::disposeLoader()
{
    // The raised number turns away results still on their way, and m_disposed makes later calls do
    // nothing.
    ++m_generation;
    m_disposed = true;
    m_requests.cancel();
}

} // namespace tavik
