#pragma once

#include "playback/ui/KeyboardHoldState.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <memory>

namespace tavik {

struct SessionContext;
struct ViewerFields;
class ViewerControls;

// The arrow keys of the player: a tap seeks by its step, a hold (320 ms
// after the key-down, or the first auto-repeat) plays forward at speed 2 or,
// backward, pauses and steps back 1 s every 500 ms until the key comes up.
// Every step re-checks that the view is active and the key still pending or
// held, because key events keep arriving while the player's calls run.
class KeyboardSeek {
public:
    static constexpr std::chrono::milliseconds kHoldDecisionDelay{320};
    static constexpr std::chrono::milliseconds kBackwardStepInterval{500};
    static constexpr std::chrono::milliseconds kBackwardStep{1000};
    static constexpr double kHoldSpeed = 2.0;

    KeyboardSeek(std::shared_ptr<SessionContext> context, ViewerFields &viewer, ViewerControls &controls);

    // An arrow key-down (`isRepeat` false) or auto-repeat; `step` is the
    // signed tap step.
    QCoro::Task<void> seekByKeyboard(int key, KeyboardSeekHoldMode direction, bool isRepeat,
                                     std::chrono::milliseconds step);
    QCoro::Task<void> startKeyboardHold(int key, KeyboardSeekHoldMode direction);
    QCoro::Task<void> handleArrowKeyUp(int key);
    QCoro::Task<void> stepBackwardHold();
    // Relative seek, clamped to the episode; with the toast "已快进 N 秒" / "已快退 N 秒".
    QCoro::Task<void> seekByOffset(std::chrono::milliseconds offset, bool showToast = true);

private:
    bool active() const;
    bool isPending(int key, KeyboardSeekHoldMode direction) const;
    void armBackwardRepeat();

    std::shared_ptr<SessionContext> m_context;
    ViewerFields &m_viewer;
    ViewerControls &m_controls;
};

} // namespace tavik
