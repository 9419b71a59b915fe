#pragma once

#include "playback/ui/FullscreenGuard.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavik::platform {
struct ChannelReply;
class NativeFullscreenChannel;
class WindowHost;
} // namespace tavik::platform

namespace tavik {

struct SessionContext;
struct ViewerFields;

// What fullscreen needs of the page around the player: the window manager,
// the host's native channel (null: the host has none; else it outlives the
// control), and the page's layout.
struct FullscreenHost {
    QPointer<platform::WindowHost> window;
    platform::NativeFullscreenChannel *channel = nullptr;
    std::function<void(bool)> setPanelFullscreen;
    // Hands the keyboard back to the player's shortcuts after the next frame.
    std::function<void()> restoreShortcutFocus;
};

// Fullscreen of the player: asked of the window manager first, with the
// host's native calls as the fallback when the window does not cover its
// monitor, and a guard that checks again after entering and recovers at most
// twice. Every window and channel call gives up after 2 s.
class FullscreenControl {
public:
    static constexpr std::chrono::milliseconds kCallLimit{2000};
    static constexpr std::chrono::milliseconds kSettleDelay{180};
    static constexpr std::chrono::milliseconds kGuardDelay{260};
    static constexpr std::chrono::milliseconds kRecheckDelay{500};
    static constexpr std::chrono::milliseconds kUnexpectedLeaveDelay{80};
    static constexpr int kMaxRecoveries = 2;

    FullscreenControl(std::shared_ptr<SessionContext> context, ViewerFields &viewer, FullscreenHost host);
    ~FullscreenControl();
    FullscreenControl(const FullscreenControl &) = delete;
    FullscreenControl &operator=(const FullscreenControl &) = delete;

    // The one way in and out of fullscreen (Escape, toggleFullscreen); a
    // request while a sequence runs is dropped.
    QCoro::Task<void> setFullscreen(bool requested);
    // F11, f and the control bar's buttons: a window that covers its
    // monitor counts as fullscreen.
    QCoro::Task<void> toggleFullscreen();
    void armFullscreenGuard(std::chrono::milliseconds delay = kGuardDelay);
    QCoro::Task<void> checkFullscreenGuard();
    void cancelFullscreenGuard();

    QCoro::Task<bool> callNativeFullscreen(bool enter);
    QCoro::Task<bool> queryCoveringMonitor();
    QCoro::Task<void> setNativeCursorVisible(bool visible);

    // The page closes: a window its player left fullscreen (asked for, or
    // taken from the window manager's own event) goes back to windowed,
    // through the window manager and the channel's exit, without waiting for
    // either. Also after the tear-down.
    void leaveFullscreenOnClose();

    // The window manager's events (for the player of the page on top only).
    void onWindowEnterFullScreen();
    void onWindowLeaveFullScreen();

    bool fullscreenRequested() const { return m_requested; }
    bool fullscreenBusy() const;

private:
    // Waits for `pending` at most 2 s: its result, or none after a time-out
    // (logged with `label`). Other failures pass to the caller.
    template <typename T>
    QCoro::Task<std::optional<T>> guardWindowCall(QString label, QCoro::Task<T> pending);
    // The window manager's fullscreen flag, none counting as false.
    QCoro::Task<bool> windowReportsFullScreen(QString label);
    // A window-manager call; without a window it fails.
    QCoro::Task<void> windowCall(QString label, std::function<void(platform::WindowHost &)> call);
    // The channel's reply within the limit; none after a time-out. A host
    // without the channel answers as a missing implementation.
    QCoro::Task<std::optional<platform::ChannelReply>> invokeChannel(QString label, QString method, QVariant argument);
    bool active() const;
    void publishFullscreen(bool on);

    std::shared_ptr<SessionContext> m_context;
    ViewerFields &m_viewer;
    FullscreenHost m_host;
    bool m_requested = false;
    // Gone with the control: a call that answers later resumes nothing.
    std::shared_ptr<const bool> m_lifetime = std::make_shared<const bool>(true);
};

} // namespace tavik
