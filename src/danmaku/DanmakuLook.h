#pragma once

#include "settings/PlayerPreferences.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <span>

namespace tavik {

class PlayerViewState;

// Where the viewer's danmaku choices are stored; unset members are the
// settings store's ("danmakuDisplay" and "dmEnabled").
struct DanmakuLookSavers {
    std::function<QCoro::Task<>(DanmakuDisplaySettings)> saveDisplay;
    std::function<QCoro::Task<>(bool)> saveEnabled;

    DanmakuLookSavers withDefaults() const;
};

// The preset of `presets` nearest to `value`; a tie goes to the earlier one,
// so a value chosen in the bar lands where the same value read from the
// settings file does.
int snapToPreset(int value, std::span<const int> presets);
double snapFontSizeToPreset(double value);

// The viewer's changes of the danmaku look, as the danmaku bar makes them.
// Each brings its value into the allowed set, publishes it, stores the whole
// look at once (not awaited: a failed write goes to the crash log) and, when
// it touches the renderer and one is attached, hands it new options.
// Nothing happens once the player view is no longer active.
void setDanmakuColor(PlayerViewState &player, int color);
void setDanmakuArea(PlayerViewState &player, int percent);
void setDanmakuOpacity(PlayerViewState &player, int percent);
void setDanmakuFontSize(PlayerViewState &player, double size);
void setDanmakuSpeed(PlayerViewState &player, int speed);
void setDanmakuFpsLimit(PlayerViewState &player, int fps);

// Switches the comments on or off: the viewer's choice outlives the
// performance guard's, the screen is emptied when off, and a toast says so.
void toggleDanmaku(PlayerViewState &player);

// Stores the player's six look values together.
void saveSessionDanmakuDisplay(PlayerViewState &player);

} // namespace tavik
