/*
 * Tells a step that resumes after a wait whether its result still counts, and keeps the objects it
 * touches in memory meanwhile. A guard copies the open key and generation when the step starts and
 * compares them with the context's current values at each check. A hold only extends lifetime, so
 * a coroutine needs both.
 */
#include "playback/session/SessionContext.h"

#include "playback/log/LogValues.h"
#include "playback/log/PlayerLog.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "time/Clock.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tavik {

SessionContext::SessionContext() : viewerSession(emptySession()) {}

// Defined here because destroying the log and UI publisher needs their complete types, which the
// header only forward-declares.
SessionContext::~SessionContext() = default;

SourceResolution SessionContext::sourceResolution() const
{
    return {resolvePlaySource, loadPreferredQuality, viewerSession, playerLogFn()};
}

void SessionContext::appendPlayerLog(const QString &text) const
{
    if (log)
        log->appendPlayerLog(text);
}

void SessionContext::logTimeSinceOpen(bool &logged, const QString &tag) const
{
    if (logged || !openStartedAt)
        return;
    // Set before writing, so the open's one line is used up even while no log exists; without a
    // start time the flag stays clear.
    logged = true;
    appendPlayerLog(tag + QString::number(wholeMs(Clock::instance().monotonic() - *openStartedAt)));
}

media::PlayerLogFn SessionContext::playerLogFn() const
{
    // Capturing weakly lets the media layer store this function without keeping the session alive.
    return [weak = weak_from_this()](const QString &line) {
        if (const auto context = weak.lock(); context && context->isPlayerActive())
            context->appendPlayerLog(line);
    };
}

SessionGuard::SessionGuard(const std::shared_ptr<SessionContext> &context, Scope scope)
    : m_context(context), m_scope(scope)
{
    if (context) {
        m_openKey = context->openKey;
        m_generation = context->generation;
    }
}

SessionGuard SessionGuard::active(const std::shared_ptr<SessionContext> &context)
{
    return SessionGuard(context, Scope::Active);
}

SessionGuard SessionGuard::forOpen(const std::shared_ptr<SessionContext> &context)
{
    return SessionGuard(context, Scope::Open);
}

SessionGuard SessionGuard::forGeneration(const std::shared_ptr<SessionContext> &context)
{
    return SessionGuard(context, Scope::Generation);
}

bool SessionGuard::holds() const
{
    const std::shared_ptr<SessionContext> context = m_context.lock();
    if (!context || !context->isPlayerActive())
        return false;
    switch (m_scope) {
    case Scope::Active:
        return true;
    case Scope::Open:
        // A guard taken under key "a" fails once a retry sets "a|open-retry"; one taken with no
        // key holds only until a key is set.
        return context->openKey == m_openKey;
    case Scope::Generation:
        return context->generation == m_generation;
    }
    return false;
}

void SessionGuard::appendPlayerLog(const QString &text) const
{
    if (const auto context = m_context.lock(); context && context->isPlayerActive())
        context->appendPlayerLog(text);
}

SessionContext &SessionGuard::context() const
{
    // The owner keeps the context for as long as holds() can be true; a
    // caller that checked holds() sees it alive.
    return *m_context.lock();
}

SessionHold::SessionHold(const std::shared_ptr<SessionContext> &context)
{
    if (!context)
        return;
    m_kept = context->parts.lock();
    // Without parts to share, the context itself is held, so the hold still protects something.
    if (!m_kept)
        m_kept = context;
}

SessionHold::SessionHold(const std::weak_ptr<SessionContext> &context) : SessionHold(context.lock()) {}

SessionHold::SessionHold(const SessionGuard &guard) : SessionHold(guard.contextPtr()) {}

SessionHold::~SessionHold()
{
    // Main thread only: nobody else can take a share between the count and the post.
    QCoreApplication *app = QCoreApplication::instance();
    // With other owners left, or no application to post to, the share is simply dropped here by
    // the member's own destruction.
    if (!m_kept || m_kept.use_count() > 1 || !app)
        return;
    QMetaObject::invokeMethod(app, [kept = std::move(m_kept)]() mutable { kept.reset(); }, Qt::QueuedConnection);
}

namespace {
// Taking the task by value moves it into this coroutine's frame; a reference would dangle once
// startIgnoringFailure returns at the first suspension.
QCoro::Task<void> runIgnoringFailure(QCoro::Task<void> task)
{
    try {
        co_await task;
    } catch (...) {
    }
}
} // namespace

void startIgnoringFailure(QCoro::Task<void> task)
{
    // The coroutine keeps itself alive until it ends.
    runIgnoringFailure(std::move(task));
}

} // namespace tavik
