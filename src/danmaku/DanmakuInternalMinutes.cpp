// The service's comments of the episode, loaded one minute at a time a
// little ahead of the playback position.
#include "danmaku/DanmakuPipeline.h"

#include "playback/log/UrlRedaction.h"
#include "playback/session/SessionContext.h"
#include "playback/ui/PlayerUiPublisher.h"

namespace tavik {

namespace {
constexpr qint64 kMinuteMs = 60000;
// The next minute is asked for this many seconds before it starts.
constexpr qint64 kLeadSeconds = 3;
} // namespace

// Asks for the minute that holds the position plus the lead: at 56 s that is still minute 0, at 57
// s it is (57 + 3) / 60 = 1. Calls may repeat freely, because a minute already loaded or on its
// way is skipped.
void DanmakuPipeline::requestDanmakuMinute()
{
    const SessionContext &ctx = *m_context;
    if (!ctx.request() || !ctx.openKey)
        return;
    const qint64 seconds = position().count() / 1'000'000;
    const int minute = static_cast<int>((seconds + kLeadSeconds) / 60);
    DanmakuFields &f = fields();
    if (f.fetchedMinutes.contains(minute) || f.pendingMinutes.contains(minute))
        return;
    // Marked before the load starts, so a call made while it is under way does not ask twice.
    f.pendingMinutes.insert(minute);
    startIgnoringFailure(loadInternalDanmakuMinute(*ctx.openKey, *ctx.request(), minute));
}

void DanmakuPipeline::scheduleInternalDanmakuFetch(const QString &openKey)
{
    // The key is captured by value and compared when the timer fires, so a delay left from an
    // earlier opening requests nothing.
    m_firstFetchTimer.start(kFirstFetchDelay, [this, openKey] {
        const SessionContext &ctx = *m_context;
        if (ctx.mounted && !ctx.disposed && ctx.openKey == openKey)
            requestDanmakuMinute();
    });
}

// The arguments are taken by value because the coroutine outlives the caller's statement and reads
// them after it resumes.
QCoro::Task<void> DanmakuPipeline::loadInternalDanmakuMinute(QString openKey, PlayRequest request, int minute)
{
    const SessionHold keep(m_context);
    // The pipeline may be gone when the reply arrives, so this is checked before any member is
    // touched.
    const std::weak_ptr<int> alive = m_alive;
    const int generation = m_sourceGeneration;
    const auto current = [&] {
        return !alive.expired() && m_context->isPlayerActive() && m_context->openKey == openKey;
    };
    DanmakuCommentList comments;
    std::optional<QString> failure;
    try {
        // Minute 2 covers 120000 to 180000 ms.
        auto fetch = m_deps.fetchMinute(request, minute * kMinuteMs, minute * kMinuteMs + kMinuteMs);
        comments = co_await fetch;
    } catch (const std::exception &e) {
        failure = redactedErrorText(e);
    }
    if (alive.expired())
        co_return;
    // A reply for an earlier source leaves the current one's loads alone.
    if (generation == m_sourceGeneration)
        fields().pendingMinutes.remove(minute);
    if (!current())
        co_return;
    if (failure) {
        m_context->appendPlayerLog(QStringLiteral("DANMAKU_INTERNAL_ERROR minute=%1 %2").arg(minute).arg(*failure));
        co_return;
    }
    // Reached only on success, so an empty reply counts as loaded, while a failed minute is in
    // neither set and can be asked for again.
    fields().fetchedMinutes.insert(minute);
    addDanmakuToBuckets(comments);
    m_context->appendPlayerLog(QStringLiteral("DANMAKU_INTERNAL minute=%1 fetched=%2 total=%3")
                                   .arg(minute)
                                   .arg(comments.size())
                                   .arg(fields().danmakuTotal));
}

} // namespace tavik
