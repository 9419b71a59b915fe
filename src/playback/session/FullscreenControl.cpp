/*
 * Takes the player window into and out of fullscreen by two means, the window manager and a native
 * channel, and checks whether the window really covers its monitor. setFullscreen runs the steps
 * in order with pauses between them, and its window and channel calls go through guardWindowCall,
 * which puts a time limit on each. While fullscreen is wanted, a timer leads to
 * checkFullscreenGuard, which enters again a limited number of times when the cover is lost.
 * m_requested holds the wanted state and fullscreenBusy marks a running change; the window's own
 * events are judged by both.
 */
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
#include <exception>
#include <type_traits>
#include <stdexcept>

namespace tavik {

namespace {

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

using Outcome = platform::ChannelReply::Outcome;

// One call racing its time limit; whichever ends first resumes the waiter,
// unless the control that waits is gone by then.
template <typename T>
struct CallRace {
    // Stays empty when the call throws or has not ended by the time limit; an exception is kept in
    // error instead.
    std::optional<T> value;
    std::exception_ptr error;
    bool settled = false;
    bool timedOut = false;
    std::coroutine_handle<> waiter;
    OneShotTimer limit;
    std::weak_ptr<const bool> owner;

    // The first caller decides the outcome and a later one changes nothing. If the limit fires
    // first, timedOut is set and the waiter goes on; when the call ends afterwards, its value is
    // stored but nobody is resumed again.
    void settle(bool byTimeout)
    {
        if (settled)
            return;
        settled = true;
        timedOut = byTimeout;
        if (!byTimeout)
            limit.cancel();
        // There is no waiter when the call ended before guardWindowCall began to wait; await_ready
        // then sees settled. The handle is emptied before it is resumed, so the same suspension
        // cannot be resumed twice.
        if (waiter && !owner.expired())
            std::exchange(waiter, {}).resume();
    }
};

// Awaiters hold plain pointers: the waiting frame owns what they point to,
// and this compiler may destroy a co_await operand twice.
template <typename T>
struct RaceAwaiter {
    CallRace<T> *race;
    bool await_ready() const { return race->settled; }
    void await_suspend(std::coroutine_handle<> handle) { race->waiter = handle; }
    void await_resume() const {}
};

// Keeps an exception in the race instead of throwing it, so that guardWindowCall can rethrow it
// where the caller waits. It shares ownership of the race because the call may end long after the
// waiter has gone on.
template <typename T>
QCoro::Task<void> runCall(QCoro::Task<T> task, std::shared_ptr<CallRace<T>> race)
{
    try {
        T result = co_await task;
        race->value.emplace(std::move(result));
    } catch (...) {
        race->error = std::current_exception();
    }
    race->settle(false);
}

// The channel's callback as a task; a host that never answers leaves it waiting.
struct ReplySlot {
    std::optional<platform::ChannelReply> reply;
    std::coroutine_handle<> waiter;
};

struct ReplyAwaiter {
    ReplySlot *slot;
    bool await_ready() const { return slot->reply.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { slot->waiter = handle; }
    void await_resume() const {}
};

// The reply may come during invokeMethod or later. In the first case the slot is already filled
// and await_ready skips the suspension; in the second the callback resumes the waiter. The
// callback shares the slot, so the slot is still there for a late reply.
QCoro::Task<platform::ChannelReply> askChannel(platform::NativeFullscreenChannel *channel, QString method,
                                               QVariant argument)
{
    auto slot = std::make_shared<ReplySlot>();
    channel->invokeMethod(method, argument, [slot](platform::ChannelReply reply) {
        // The first reply counts and later ones are dropped, so the reply cannot change after the
        // waiter has read it.
        if (slot->reply)
            return;
        slot->reply = std::move(reply);
        if (slot->waiter)
            std::exchange(slot->waiter, {}).resume();
    });
    auto awaitedTask = ReplyAwaiter{slot.get()};
    co_await awaitedTask;
    co_return *slot->reply;
}

// Answers as a host without the method would, so that callers treat a missing channel and a
// missing method in the same branch.
QCoro::Task<platform::ChannelReply> noChannel()
{
    co_return platform::ChannelReply{Outcome::MissingImplementation, {}, QStringLiteral("no native fullscreen channel")};
}

// A window-manager call of this platform, which answers at once, as a task.
template <typename F>
QCoro::Task<std::invoke_result_t<F>> callWindow(F call)
{
    // Nothing here waits, so the call has been made by the time the task is returned. An exception
    // from it is stored in the task and comes out at the co_await.
    co_return call();
}

// The QPointer turns null when the window is destroyed. Throwing then sends a vanished window down
// the same path as a failed call.
platform::WindowHost &requireWindow(const QPointer<platform::WindowHost> &window)
{
    if (!window)
        throw std::runtime_error("no window");
    return *window;
}

// What makes a continuation of the control still wanted: the session is
// active and the control itself still exists.
struct Continuation {
    SessionGuard guard;
    std::weak_ptr<const bool> alive;
    bool holds() const { return !alive.expired() && guard.holds(); }
};

} // namespace

FullscreenControl::FullscreenControl(std::shared_ptr<SessionContext> context, ViewerFields &viewer,
                                     FullscreenHost host)
    : m_context(std::move(context)), m_viewer(viewer), m_host(std::move(host))
{
}

FullscreenControl::~FullscreenControl() = default;

// The test for ui belongs here because code that passed this check uses m_context->ui without
// asking again.
bool FullscreenControl::active() const { return m_context->isPlayerActive() && m_context->ui; }

bool FullscreenControl::fullscreenBusy() const { return m_viewer.fullscreenBusy; }

// Changes the published state and the panel's layout, not the window itself, so it can run before
// the window has followed.
void FullscreenControl::publishFullscreen(bool on)
{
    if (!active())
        return;
    m_context->ui->updatePlayerUiState({.fullscreen = on});
    if (m_host.setPanelFullscreen)
        m_host.setPanelFullscreen(on);
}

// Starts the call, waits for its end or for kCallLimit, and returns its value, or no value after a
// time-out; an exception of the call is thrown again here. A time-out stops the waiting, not the
// call, which may still take effect later.
template <typename T>
QCoro::Task<std::optional<T>> FullscreenControl::guardWindowCall(QString label, QCoro::Task<T> pending)
{
    const SessionHold keep(m_context);
    auto race = std::make_shared<CallRace<T>>();
    race->owner = m_lifetime;
    startIgnoringFailure(runCall(std::move(pending), race));
    // A call that ended while runCall was starting it has settled the race already and needs no
    // timer.
    if (!race->settled) {
        // The timer is a member of the race, so a shared pointer in its callback would make the
        // race own itself and stay alive until the timer lets go.
        const std::weak_ptr<CallRace<T>> weak = race;
        race->limit.start(kCallLimit, [weak] {
            if (const auto r = weak.lock())
                r->settle(true);
        });
    }
    auto awaitedTask = RaceAwaiter<T>{race.get()};
    co_await awaitedTask;
    if (race->timedOut) {
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_TIMEOUT ") + label);
        co_return std::nullopt;
    }
    if (race->error)
        std::rethrow_exception(race->error);
    co_return std::move(race->value);
}

// A time-out counts as not fullscreen, while an exception goes on to the caller. The lambda takes
// a QPointer copy, so a window that has vanished is noticed instead of being used.
QCoro::Task<bool> FullscreenControl::windowReportsFullScreen(QString label)
{
    const SessionHold keep(m_context);
    const QPointer<platform::WindowHost> window = m_host.window;
    auto pending = callWindow([window] { return requireWindow(window).isFullScreen(); });
    auto guardWindowCallTask = guardWindowCall(std::move(label), std::move(pending));
    const std::optional<bool> reported = co_await guardWindowCallTask;
    co_return reported.value_or(false);
}

// The call itself returns nothing, so the lambda returns true to give guardWindowCall a value to
// carry. The result is not looked at: a time-out is logged there and the caller goes on as after a
// finished call.
QCoro::Task<void> FullscreenControl::windowCall(QString label, std::function<void(platform::WindowHost &)> call)
{
    const SessionHold keep(m_context);
    const QPointer<platform::WindowHost> window = m_host.window;
    auto pending = callWindow([window, call] {
        call(requireWindow(window));
        return true;
    });
    auto guardWindowCallTask = guardWindowCall(std::move(label), std::move(pending));
    co_await guardWindowCallTask;
}

QCoro::Task<std::optional<platform::ChannelReply>> FullscreenControl::invokeChannel(QString label, QString method,
                                                                                  QVariant argument)
{
    const SessionHold keep(m_context);
    // A missing channel takes the same guarded way, so callers see one kind of result: no value
    // after a time-out, otherwise a reply.
    if (!m_host.channel) {
        auto pending = noChannel();
        auto guardWindowCallTask = guardWindowCall(std::move(label), std::move(pending));
        co_return co_await guardWindowCallTask;
    }
    auto pending = askChannel(m_host.channel, std::move(method), std::move(argument));
    auto guardWindowCallTask2 = guardWindowCall(std::move(label), std::move(pending));
    co_return co_await guardWindowCallTask2;
}

// True means that the request was made, not that the window changed. A value reply counts whatever
// it holds, and callers that need the effect ask queryCoveringMonitor afterwards.
QCoro::Task<bool> FullscreenControl::callNativeFullscreen(bool enter)
{
    const SessionHold keep(m_context);
    auto invokeChannelTask =
        invokeChannel(enter ? QStringLiteral("native.enter") : QStringLiteral("native.exit"),
                      enter ? QStringLiteral("enterNativeFullscreen") : QStringLiteral("exitNativeFullscreen"), QVariant());
    const std::optional<platform::ChannelReply> reply = co_await invokeChannelTask;
    // A call that timed out counts as made.
    if (!reply)
        co_return true;
    switch (reply->outcome) {
    case Outcome::Value:
        co_return true;
    case Outcome::MissingImplementation:
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_NATIVE_MISSING requested=") + flag(enter) + u' '
                                   + reply->message);
        co_return false;
    case Outcome::PlatformError:
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_NATIVE_ERROR requested=") + flag(enter) + u' '
                                   + reply->message);
        co_return false;
    }
    co_return false;
}

// A time-out, a missing method, an error and a reply that is no bool all read as not covering. On
// entering, that leads to the native call being tried; on leaving, it means no second native exit.
QCoro::Task<bool> FullscreenControl::queryCoveringMonitor()
{
    const SessionHold keep(m_context);
    auto invokeChannelTask = invokeChannel(QStringLiteral("native.isCoveringMonitor"),
                                           QStringLiteral("isCoveringMonitor"), QVariant());
    const std::optional<platform::ChannelReply> reply = co_await invokeChannelTask;
    if (!reply)
        co_return false;
    if (reply->outcome == Outcome::MissingImplementation) {
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_NATIVE_MISSING isCoveringMonitor ") + reply->message);
        co_return false;
    }
    if (reply->outcome == Outcome::PlatformError) {
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_NATIVE_ERROR isCoveringMonitor ") + reply->message);
        co_return false;
    }
    // The type is tested first because QVariant would also convert other types, such as the text
    // "true", to a bool.
    co_return reply->value.typeId() == QMetaType::Bool && reply->value.toBool();
}

// Failure replies are logged and go no further; the caller gets no result to act on.
QCoro::Task<void> FullscreenControl::setNativeCursorVisible(bool visible)
{
    const SessionHold keep(m_context);
    auto invokeChannelTask = invokeChannel(
        visible ? QStringLiteral("native.cursor.show") : QStringLiteral("native.cursor.hide"),
        QStringLiteral("setCursorVisible"), QVariant(visible));
    const std::optional<platform::ChannelReply> reply = co_await invokeChannelTask;
    if (!reply)
        co_return;
    if (reply->outcome == Outcome::MissingImplementation)
        m_context->appendPlayerLog(QStringLiteral("CURSOR_NATIVE_MISSING visible=") + flag(visible) + u' '
                                   + reply->message);
    else if (reply->outcome == Outcome::PlatformError)
        m_context->appendPlayerLog(QStringLiteral("CURSOR_NATIVE_ERROR visible=") + flag(visible) + u' '
                                   + reply->message);
}

// Entering asks the window manager first and makes the native call if the monitor is still not
// covered. Leaving makes both calls at once and repeats the native one if the monitor is still
// covered. After the waits the continuation is tested before a member is used, because the control
// or its session may have gone meanwhile.
QCoro::Task<void> FullscreenControl::setFullscreen(bool requested)
{
    const SessionHold keep(m_context);
    // A request that arrives during another is dropped, not queued.
    if (m_viewer.fullscreenBusy || !active())
        co_return;
    m_viewer.fullscreenBusy = true;
    m_requested = requested;
    // A new request starts the guard's count afresh; nothing else between
    // its checks does, so the limit of two recoveries holds.
    cancelFullscreenGuard();
    // The page's layout changes before the window does.
    publishFullscreen(requested);
    const Continuation still{SessionGuard::active(m_context), m_lifetime};
    bool reported = false;
    bool covers = false;
    bool fallback = false;
    try {
        if (requested) {
            auto windowCallTask = windowCall(QStringLiteral("windowManager.enter"), [](platform::WindowHost &w) { w.setFullScreen(true); });
            co_await windowCallTask;
            if (!still.holds())
                co_return;
            // Asked right after the call, the window could still answer with its old state, so the
            // questions wait for kSettleDelay.
            auto delayForTask = delayFor(kSettleDelay);
            co_await delayForTask;
            if (!still.holds())
                co_return;
            auto windowReportsFullScreenTask = windowReportsFullScreen(QStringLiteral("windowManager.isFullScreen.enter"));
            reported = co_await windowReportsFullScreenTask;
            if (!still.holds())
                co_return;
            auto queryCoveringMonitorTask = queryCoveringMonitor();
            covers = co_await queryCoveringMonitorTask;
            if (!still.holds())
                co_return;
            // The cover decides here, not the window's own report: with reported true and covers
            // false the native call is still made. The second look after it updates covers for the
            // log line.
            if (!covers) {
                auto callNativeFullscreenTask = callNativeFullscreen(true);
                fallback = co_await callNativeFullscreenTask;
                if (!still.holds())
                    co_return;
                auto delayForTask2 = delayFor(kSettleDelay);
                co_await delayForTask2;
                if (!still.holds())
                    co_return;
                auto queryCoveringMonitorTask2 = queryCoveringMonitor();
                covers = co_await queryCoveringMonitorTask2;
            }
        } else {
            auto windowCallTask2 = windowCall(QStringLiteral("windowManager.exit"), [](platform::WindowHost &w) { w.setFullScreen(false); });
            co_await windowCallTask2;
            if (!still.holds())
                co_return;
            // Made without asking for the cover first, because the channel may have enlarged the
            // window on its own, which the window manager's exit need not undo.
            auto callNativeFullscreenTask2 = callNativeFullscreen(false);
            fallback = co_await callNativeFullscreenTask2;
            if (!still.holds())
                co_return;
            auto delayForTask3 = delayFor(kSettleDelay);
            co_await delayForTask3;
            if (!still.holds())
                co_return;
            auto windowReportsFullScreenTask2 = windowReportsFullScreen(QStringLiteral("windowManager.isFullScreen.exit"));
            reported = co_await windowReportsFullScreenTask2;
            if (!still.holds())
                co_return;
            auto queryCoveringMonitorTask3 = queryCoveringMonitor();
            covers = co_await queryCoveringMonitorTask3;
            if (!still.holds())
                co_return;
            // Both exits were made and the monitor is still covered, so the native one is repeated
            // once and the cover is read a last time.
            if (covers) {
                auto callNativeFullscreenTask3 = callNativeFullscreen(false);
                fallback = co_await callNativeFullscreenTask3;
                if (!still.holds())
                    co_return;
                auto delayForTask4 = delayFor(kSettleDelay);
                co_await delayForTask4;
                if (!still.holds())
                    co_return;
                auto queryCoveringMonitorTask4 = queryCoveringMonitor();
                covers = co_await queryCoveringMonitorTask4;
            }
        }
        if (!still.holds())
            co_return;
        auto windowCallTask3 = windowCall(QStringLiteral("windowManager.focus"), [](platform::WindowHost &w) { w.focus(); });
        co_await windowCallTask3;
        if (!still.holds())
            co_return;
        // Set once more because events during the waits may have changed it:
        // onWindowLeaveFullScreen clears it while fullscreenBusy is on. The published state is
        // renewed below for the same reason.
        m_requested = requested;
        publishFullscreen(requested);
        // Armed even when covers is still false, so that the guard can complete an entry that did
        // not take full effect.
        if (requested)
            armFullscreenGuard(kGuardDelay);
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_SET requested=") + flag(requested)
                                   + QStringLiteral(" reported=") + flag(reported) + QStringLiteral(" covers=")
                                   + flag(covers) + QStringLiteral(" fallback=") + flag(fallback));
        m_context->ui->showToastAndLog(requested ? QStringLiteral("已进入全屏") : QStringLiteral("已退出全屏"));
        if (m_host.restoreShortcutFocus)
            m_host.restoreShortcutFocus();
    } catch (const std::exception &e) {
        if (still.holds()) {
            const QString text = redactedErrorText(e);
            m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_SET_ERROR requested=") + flag(requested)
                                       + QStringLiteral(" error=") + text);
            m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_SET_STACK at setFullscreen"));
            m_context->ui->showToastAndLog(
                (requested ? QStringLiteral("进入全屏失败：") : QStringLiteral("退出全屏失败：")) + text);
        }
    }
    // Reached after success and after a caught error alike, so a failed request does not block the
    // next one.
    if (still.holds())
        m_viewer.fullscreenBusy = false;
}

// Goes by the wanted state and asks the monitor when fullscreen was not requested. A window that
// covers the screen by other means, m_requested false and the cover true, is thus taken out of
// fullscreen instead of being put in again.
QCoro::Task<void> FullscreenControl::toggleFullscreen()
{
    const SessionHold keep(m_context);
    if (m_viewer.fullscreenBusy || !active())
        co_return;
    const Continuation still{SessionGuard::active(m_context), m_lifetime};
    bool current = m_requested;
    if (!current) {
        auto queryCoveringMonitorTask = queryCoveringMonitor();
        current = co_await queryCoveringMonitorTask;
    }
    if (still.holds()) {
        auto setFullscreenTask = setFullscreen(!current);
        co_await setFullscreenTask;
    }
}

// Replaces a pending check instead of adding a second one. The recovery count is left as it is, so
// arming again grants no further attempts.
void FullscreenControl::armFullscreenGuard(std::chrono::milliseconds delay)
{
    if (!m_requested || !active())
        return;
    FullscreenGuard &g = m_viewer.fullscreenGuard;
    g.guardTimer.cancel();
    const Continuation still{SessionGuard::active(m_context), m_lifetime};
    g.guardTimer.start(delay, [this, still] {
        if (still.holds())
            startIgnoringFailure(checkFullscreenGuard());
    });
}

void FullscreenControl::cancelFullscreenGuard() { m_viewer.fullscreenGuard.cancelFullscreenGuard(); }

// Makes one round of checking. A covered monitor resets the count and ends the watch; otherwise
// the window manager and then the native channel are tried, and another round is armed if the
// cover is still missing. With a limit of two, the first two rounds recover as attempts 1 and 2,
// and the third finds the count at 2 and gives up.
QCoro::Task<void> FullscreenControl::checkFullscreenGuard()
{
    const SessionHold keep(m_context);
    if (!active() || !m_requested || m_viewer.fullscreenBusy)
        co_return;
    const Continuation still{SessionGuard::active(m_context), m_lifetime};
    // The viewer may leave fullscreen during a wait, and going on would then pull the window back
    // in. still is asked first because m_requested cannot be read once the control is gone.
    const auto stillWanted = [&] { return still.holds() && m_requested; };
    FullscreenGuard &g = m_viewer.fullscreenGuard;
    auto windowReportsFullScreenTask = windowReportsFullScreen(QStringLiteral("windowManager.isFullScreen.guard"));
    const bool reported = co_await windowReportsFullScreenTask;
    if (!stillWanted())
        co_return;
    auto queryCoveringMonitorTask = queryCoveringMonitor();
    bool covers = co_await queryCoveringMonitorTask;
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
    // Counted before the calls, so an attempt that ends in an exception counts as well.
    ++g.guardRecoveries;
    m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_GUARD_RECOVER attempt=")
                               + QString::number(g.guardRecoveries) + u' ' + seen);
    auto windowCallTask4 = windowCall(QStringLiteral("windowManager.recover.enter"),
                             [](platform::WindowHost &w) { w.setFullScreen(true); });
    co_await windowCallTask4;
    if (!stillWanted())
        co_return;
    auto delayForTask = delayFor(kSettleDelay);
    co_await delayForTask;
    if (!stillWanted())
        co_return;
    auto queryCoveringMonitorTask2 = queryCoveringMonitor();
    covers = co_await queryCoveringMonitorTask2;
    if (!stillWanted())
        co_return;
    if (!covers) {
        auto callNativeFullscreenTask = callNativeFullscreen(true);
        co_await callNativeFullscreenTask;
        if (!stillWanted())
            co_return;
        auto delayForTask2 = delayFor(kSettleDelay);
        co_await delayForTask2;
        if (!stillWanted())
            co_return;
        auto queryCoveringMonitorTask3 = queryCoveringMonitor();
        covers = co_await queryCoveringMonitorTask3;
        if (!stillWanted())
            co_return;
    }
    // Fullscreen is still wanted here, so the page keeps its fullscreen layout even when the
    // window does not cover the monitor yet.
    publishFullscreen(true);
    if (covers) {
        g.guardRecoveries = 0;
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_GUARD_RECOVERED"));
    } else {
        armFullscreenGuard(kRecheckDelay);
    }
}

// Leaves fullscreen without waiting, delays or a second look, so it is finished with both calls
// before the close goes on. It acts when fullscreen was requested or when the window itself
// reports it.
void FullscreenControl::leaveFullscreenOnClose()
{
    const bool windowFullScreen = m_host.window && m_host.window->isFullScreen();
    if (!m_requested && !windowFullScreen)
        return;
    // Cleared before the window is told, so that the leave event which follows counts as expected
    // in onWindowLeaveFullScreen and does not arm the guard again.
    m_requested = false;
    cancelFullscreenGuard();
    try {
        if (m_host.window)
            m_host.window->setFullScreen(false);
    } catch (const std::exception &e) {
        m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_SET_ERROR requested=false error=") + redactedErrorText(e));
    }
    // The channel may have made the window cover its monitor on its own.
    if (m_host.channel)
        m_host.channel->invokeMethod(QStringLiteral("exitNativeFullscreen"), QVariant(), [](platform::ChannelReply) {});
    m_context->appendPlayerLog(QStringLiteral("FULLSCREEN_EXIT_ON_CLOSE reported=") + flag(windowFullScreen));
}

// An entry not requested through setFullscreen becomes the wanted state too, and the guard watches
// over it from then on.
void FullscreenControl::onWindowEnterFullScreen()
{
    if (!active())
        return;
    m_requested = true;
    // The guard's own recovery enters fullscreen too: were this a fresh
    // start of its count, a window manager that keeps taking the window out
    // would be fought forever. Every way back to windowed starts it afresh.
    publishFullscreen(true);
    armFullscreenGuard(kGuardDelay);
    if (m_host.restoreShortcutFocus)
        m_host.restoreShortcutFocus();
}

// A leave counts as expected when fullscreen is not wanted or setFullscreen is at work, and the
// published state then follows the window. Any other leave was not asked for: the page stays in
// its fullscreen layout, and the guard looks after kUnexpectedLeaveDelay whether the window has to
// be put back.
void FullscreenControl::onWindowLeaveFullScreen()
{
    if (!active())
        return;
    if (!m_requested || m_viewer.fullscreenBusy) {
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
