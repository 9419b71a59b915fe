#include "playback/session/FullscreenControl.h"

#include "platform/NativeFullscreenChannel.h"
#include "platform/WindowHost.h"
#include "playback/log/UrlRedaction.h"
#include "playback/session/SessionContext.h"
#include "playback/session/ViewerFields.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "time/OneShotTimer.h"
#include "time/SchedulerDelay.h"

#include <coroutine>

namespace tavik {

namespace {
QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

struct FullscreenControl::ChannelAnswer {
    platform::ChannelReply reply;
};

namespace {

// One channel call racing its time limit; whichever comes first resumes the waiter.
struct PendingCall {
    std::optional<platform::ChannelReply> reply;
    bool timedOut = false;
    std::coroutine_handle<> waiter;
    OneShotTimer limit;

    void settle()
    {
        limit.cancel();
        if (waiter)
            std::exchange(waiter, {}).resume();
    }
};

struct PendingCallAwaiter {
    std::shared_ptr<PendingCall> call;
    bool await_ready() const { return call->reply || call->timedOut; }
    void await_suspend(std::coroutine_handle<> handle) { call->waiter = handle; }
    void await_resume() const {}
};

} // namespace

FullscreenControl::FullscreenControl(std::shared_ptr<SessionContext> context, ViewerFields &viewer,
                                     FullscreenHost host)
    : m_context(std::move(context)), m_viewer(viewer), m_host(std::move(host))
{
}

bool FullscreenControl::active() const { return m_context->isPlayerActive() && m_context->ui; }

bool FullscreenControl::fullscreenBusy() const { return m_viewer.fullscreenChanging; }

void FullscreenControl::publishFullscreen(bool on)
{
    if (!active())
        return;
    m_context->ui->updatePlayerUiState({.fullscreen = on});
    if (m_host.setPanelFullscreen)
        m_host.setPanelFullscreen(on);
}

QCoro::Task<std::optional<FullscreenControl::ChannelAnswer>>
FullscreenControl::invokeChannel(const QString &label, const QString &method, bool argument)
{
    if (!m_host.channel) {
        co_return ChannelAnswer{{platform::ChannelReply::Outcome::MissingImplementation, {},
                                 QStringLiteral("no native fullscreen channel")}};
    }
    auto call = std::make_shared<PendingCall>();
    const std::weak_ptr<PendingCall> weak = call;
    m_host.channel->invokeMethod(method, argument, [weak](platform::ChannelReply reply) {
        const auto pending = weak.lock();
        if (!pending || pending->reply || pending->timedOut)
            return;
        pending->reply = std::move(reply);
        pending->settle();
    });
    if (!call->reply) {
        call->limit.start(kCallLimit, [weak] {
            const auto pending = weak.lock();
            if (!pending || pending->reply)
                return;
            pending->timedOut = true;
            pending->settle();
        });
    }
    co_await PendingCallAwaiter{call};
    if (call->timedOut) {
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_TIMEOUT ") + label);
        co_return std::nullopt;
    }
    co_return ChannelAnswer{*call->reply};
}

QCoro::Task<bool> FullscreenControl::callNativeFullscreen(bool enter)
{
    const std::optional<ChannelAnswer> answer =
        co_await invokeChannel(enter ? QStringLiteral("native.enter") : QStringLiteral("native.exit"),
                               enter ? QStringLiteral("enterNativeFullscreen") : QStringLiteral("exitNativeFullscreen"),
                               false);
    if (!answer)
        co_return true;
    using Outcome = platform::ChannelReply::Outcome;
    switch (answer->reply.outcome) {
    case Outcome::Value:
        co_return true;
    case Outcome::MissingImplementation:
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_NATIVE_MISSING requested=") + flag(enter) + u' '
                                   + answer->reply.message);
        co_return false;
    case Outcome::PlatformError:
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_NATIVE_ERROR requested=") + flag(enter) + u' '
                                   + answer->reply.message);
        co_return false;
    }
    co_return false;
}

QCoro::Task<bool> FullscreenControl::queryCoveringMonitor()
{
    const std::optional<ChannelAnswer> answer = co_await invokeChannel(
        QStringLiteral("native.isCoveringMonitor"), QStringLiteral("isCoveringMonitor"), false);
    if (!answer)
        co_return false;
    using Outcome = platform::ChannelReply::Outcome;
    if (answer->reply.outcome == Outcome::MissingImplementation) {
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_NATIVE_MISSING isCoveringMonitor ")
                                   + answer->reply.message);
        co_return false;
    }
    if (answer->reply.outcome == Outcome::PlatformError) {
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_NATIVE_ERROR isCoveringMonitor ")
                                   + answer->reply.message);
        co_return false;
    }
    co_return answer->reply.value.typeId() == QMetaType::Bool && answer->reply.value.toBool();
}

QCoro::Task<void> FullscreenControl::setNativeCursorVisible(bool visible)
{
    const std::optional<ChannelAnswer> answer = co_await invokeChannel(
        visible ? QStringLiteral("native.cursor.show") : QStringLiteral("native.cursor.hide"),
        QStringLiteral("setCursorVisible"), visible);
    if (!answer)
        co_return;
    using Outcome = platform::ChannelReply::Outcome;
    if (answer->reply.outcome == Outcome::MissingImplementation)
        m_context->appendPlayerLog(QStringLiteral("CURSOR_NATIVE_MISSING visible=") + flag(visible) + u' '
                                   + answer->reply.message);
    else if (answer->reply.outcome == Outcome::PlatformError)
        m_context->appendPlayerLog(QStringLiteral("CURSOR_NATIVE_ERROR visible=") + flag(visible) + u' '
                                   + answer->reply.message);
}

QCoro::Task<void> FullscreenControl::setFullscreen(bool requested)
{
    if (m_viewer.fullscreenChanging || !active())
        co_return;
    m_viewer.fullscreenChanging = true;
    m_requested = requested;
    // A new request starts the guard's count afresh; nothing else between
    // its checks does, so the limit of two recoveries holds.
    cancelFullscreenGuard();
    publishFullscreen(requested);
    const SessionGuard guard = SessionGuard::active(m_context);
    platform::WindowHost *window = m_host.window;
    bool reported = false;
    bool covers = false;
    bool fallback = false;
    try {
        if (!window)
            throw std::runtime_error("no window");
        if (requested) {
            window->setFullScreen(true);
            co_await delayFor(kSettleDelay);
            if (!guard.holds())
                co_return;
            reported = window->isFullScreen();
            covers = co_await queryCoveringMonitor();
            if (!covers) {
                fallback = co_await callNativeFullscreen(true);
                co_await delayFor(kSettleDelay);
                covers = co_await queryCoveringMonitor();
            }
        } else {
            window->setFullScreen(false);
            fallback = co_await callNativeFullscreen(false);
            co_await delayFor(kSettleDelay);
            if (!guard.holds())
                co_return;
            reported = window->isFullScreen();
            covers = co_await queryCoveringMonitor();
            if (covers) {
                fallback = co_await callNativeFullscreen(false);
                co_await delayFor(kSettleDelay);
                covers = co_await queryCoveringMonitor();
            }
        }
        if (!guard.holds())
            co_return;
        window->focus();
        m_requested = requested;
        publishFullscreen(requested);
        if (requested)
            armFullscreenGuard(kGuardDelay);
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_SET requested=") + flag(requested) + QStringLiteral(" reported=")
                                   + flag(reported) + QStringLiteral(" covers=") + flag(covers)
                                   + QStringLiteral(" fallback=") + flag(fallback));
        m_context->ui->showToastAndLog(requested ? QStringLiteral("已进入全屏") : QStringLiteral("已退出全屏"));
        if (m_host.restoreShortcutFocus)
            m_host.restoreShortcutFocus();
    } catch (const std::exception &e) {
        if (guard.holds()) {
            const QString text = redactedErrorText(e);
            m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_SET_ERROR requested=") + flag(requested)
                                       + QStringLiteral(" error=") + text);
            m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_SET_STACK at setFullscreen"));
            m_context->ui->showToastAndLog((requested ? QStringLiteral("进入全屏失败：") : QStringLiteral("退出全屏失败："))
                                           + text);
        }
    }
    if (guard.holds())
        m_viewer.fullscreenChanging = false;
}

QCoro::Task<void> FullscreenControl::toggleFullscreen()
{
    if (m_viewer.fullscreenChanging || !active())
        co_return;
    const SessionGuard guard = SessionGuard::active(m_context);
    bool current = m_requested;
    if (!current)
        current = co_await queryCoveringMonitor();
    if (guard.holds())
        co_await setFullscreen(!current);
}

void FullscreenControl::armFullscreenGuard(std::chrono::milliseconds delay)
{
    if (!m_requested || !active())
        return;
    FullscreenGuard &g = m_viewer.fullscreenGuard;
    g.guardTimer.cancel();
    const std::weak_ptr<SessionContext> weak = m_context;
    g.guardTimer.start(delay, [this, weak] {
        if (const auto context = weak.lock(); context && context->isPlayerActive())
            startIgnoringFailure(checkFullscreenGuard());
    });
}

void FullscreenControl::cancelFullscreenGuard() { m_viewer.fullscreenGuard.cancelFullscreenGuard(); }

QCoro::Task<void> FullscreenControl::checkFullscreenGuard()
{
    if (!active() || !m_requested || m_viewer.fullscreenChanging || !m_host.window)
        co_return;
    const SessionGuard guard = SessionGuard::active(m_context);
    const auto stillWanted = [&] { return guard.holds() && m_requested; };
    FullscreenGuard &g = m_viewer.fullscreenGuard;
    const bool reported = m_host.window->isFullScreen();
    bool covers = co_await queryCoveringMonitor();
    if (!stillWanted())
        co_return;
    const QString seen = QStringLiteral("reported=") + flag(reported) + QStringLiteral(" covers=") + flag(covers);
    if (covers) {
        g.guardRecoveries = 0;
        publishFullscreen(true);
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_GUARD_OK ") + seen);
        co_return;
    }
    if (g.guardRecoveries >= kMaxRecoveries) {
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_GUARD_GIVE_UP ") + seen + QStringLiteral(" attempts=")
                                   + QString::number(g.guardRecoveries));
        co_return;
    }
    ++g.guardRecoveries;
    m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_GUARD_RECOVER attempt=") + QString::number(g.guardRecoveries)
                               + u' ' + seen);
    m_host.window->setFullScreen(true);
    co_await delayFor(kSettleDelay);
    if (!stillWanted())
        co_return;
    covers = co_await queryCoveringMonitor();
    if (!covers && stillWanted()) {
        co_await callNativeFullscreen(true);
        co_await delayFor(kSettleDelay);
        if (stillWanted())
            covers = co_await queryCoveringMonitor();
    }
    if (!stillWanted())
        co_return;
    publishFullscreen(true);
    if (covers) {
        g.guardRecoveries = 0;
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_GUARD_RECOVERED"));
    } else {
        armFullscreenGuard(kRecheckDelay);
    }
}

void FullscreenControl::onWindowEnterFullScreen()
{
    if (!active())
        return;
    m_requested = true;
    m_viewer.fullscreenGuard.guardRecoveries = 0;
    publishFullscreen(true);
    armFullscreenGuard(kGuardDelay);
    if (m_host.restoreShortcutFocus)
        m_host.restoreShortcutFocus();
}

void FullscreenControl::onWindowLeaveFullScreen()
{
    if (!active())
        return;
    if (!m_requested || m_viewer.fullscreenChanging) {
        m_requested = false;
        cancelFullscreenGuard();
        publishFullscreen(false);
    } else {
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_LEAVE_EVENT_UNEXPECTED requested=true"));
        publishFullscreen(true);
        armFullscreenGuard(kUnexpectedLeaveDelay);
    }
    if (m_host.restoreShortcutFocus)
        m_host.restoreShortcutFocus();
}

} // namespace tavik
