#pragma once

#include "playback/ui/FullscreenGuard.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavik::platform {
class NativeFullscreenChannel;
class WindowHost;
} // namespace tavik::platform

namespace tavik {

struct SessionContext;
struct ViewerFields;

// What fullscreen needs of the page around the player: the window manager,
// the host's native channel (null: the host has none), and the page's layout.
struct FullscreenHost {
    platform::WindowHost *window = nullptr;
    platform::NativeFullscreenChannel *channel = nullptr;
    std::function<void(bool)> setPanelFullscreen;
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

    QCoro::Task<void> setFullscreen(bool requested);
    QCoro::Task<void> toggleFullscreen();
    void armFullscreenGuard(std::chrono::milliseconds delay = kGuardDelay);
    QCoro::Task<void> checkFullscreenGuard();
    void cancelFullscreenGuard();

    QCoro::Task<bool> callNativeFullscreen(bool enter);
    QCoro::Task<bool> queryCoveringMonitor();
    QCoro::Task<void> setNativeCursorVisible(bool visible);

    void onWindowEnterFullScreen();
    void onWindowLeaveFullScreen();

    bool fullscreenRequested() const { return m_requested; }
    bool fullscreenBusy() const;

private:
    struct ChannelAnswer;
    // The channel's reply within the limit; none after a time-out (logged
    // with `label`).
    QCoro::Task<std::optional<ChannelAnswer>> invokeChannel(const QString &label, const QString &method,
                                                            bool argument);
    bool active() const;
    void publishFullscreen(bool on);

    std::shared_ptr<SessionContext> m_context;
    ViewerFields &m_viewer;
    FullscreenHost m_host;
    bool m_requested = false;
};

} // namespace tavik
