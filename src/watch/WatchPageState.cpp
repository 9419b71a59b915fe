/*
 * Ties the page's lifetime to its controller and actions and feeds the controller with the fetched
 * detail. Each load ends in either applyDetail() or setDetailError(), unless the page has closed
 * or a newer load has begun. Closing disposes the actions and the controller but keeps both
 * allocated until this object is destroyed.
 */
#include "WatchPageState.h"

#include "models/ErrorText.h"
#include "services/CatalogService.h"

#include <QPointer>

namespace tavik {

// The actions take the controller's pointer, so m_controller must stay declared before m_actions.
WatchPageState::WatchPageState(const WatchPageRequest &request, platform::WindowHost *window,
                               VideoDetailFetcher fetch, QObject *parent)
    : QObject(parent),
      m_controller(new WatchPageController(request.video, request.episodeNumber.value_or(1), request.line,
                                           request.episodeName, window)),
      m_actions(std::make_unique<WatchPageActions>(m_controller.get())), m_fetch(std::move(fetch))
{
    if (!m_fetch)
        m_fetch = [](QString id) { return CatalogService::instance().fetchVideoDetail(std::move(id)); };
}

WatchPageState::~WatchPageState()
{
    // The controller's deletion is deferred to the event loop, so it is disposed here to stop its
    // timer and signals at once.
    if (m_actions)
        m_actions->dispose();
    if (m_controller)
        m_controller->dispose();
}

void WatchPageState::setUp()
{
    // The returned task is dropped: a QCoro task starts immediately and runs on without being
    // awaited.
    loadWatchDetail(false);
}

void WatchPageState::retry() { loadWatchDetail(true); }

void WatchPageState::setCovered(bool covered)
{
    if (covered == m_covered)
        return;
    m_covered = covered;
    emit coveredChanged();
}

void WatchPageState::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_actions->dispose();
    m_controller->dispose();
    emit closeRequested();
}

QCoro::Task<void> WatchPageState::loadWatchDetail(bool showLoading)
{
    const QString id = m_controller->target().video.id;
    if (id.isEmpty()) {
        m_controller->setDetailLoading(false);
        co_return;
    }
    if (showLoading)
        m_controller->setDetailLoading(true);
    // If load 1 is still waiting when a retry starts load 2, the result of 1 finds 2 here and is
    // discarded.
    const int load = ++m_loadNumber;
    QPointer<WatchPageState> self(this);
    std::optional<VideoInfo> detail;
    std::optional<QString> failure;
    try {
        auto m_fetchTask = m_fetch(id);
        detail = co_await m_fetchTask;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    // A closed page, or a newer load under way or done: this result is stale.
    if (!self || m_closed || load != m_loadNumber)
        co_return;
    if (failure)
        m_controller->setDetailError(*failure);
    else if (!detail)
        m_controller->setDetailError(QString::fromUtf16(kNoDetailText));
    else
        m_controller->applyDetail(*detail);
}

} // namespace tavik
