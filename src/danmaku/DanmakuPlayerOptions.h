#pragma once

#include "danmaku/DanmakuRenderOptions.h"

#include <memory>
#include <optional>

namespace tavik {

class DanmakuRendererHandle;
class PlayerUiPublisher;
class PlayerViewState;

// The player's inputs to the renderer options: the published look and
// speed, the performance guard's override and the layer's font scale.
DanmakuLookInputs danmakuLookOf(PlayerViewState &player);
// The same from the session's parts. The speed is the one that plays now:
// a forward hold's 2 is shown without becoming the viewer's own speed, and
// the comments keep moving at it whatever else changes their options.
DanmakuLookInputs danmakuLookOf(const PlayerUiPublisher *ui, std::optional<int> fpsOverride, double fontScale);

// The options for the player's current look; `rate` replaces its playback speed.
DanmakuRenderOptions buildDanmakuRenderOptions(PlayerViewState &player,
                                               std::optional<double> rate = std::nullopt);

// Gives the renderer new options when one is attached (the look handlers,
// the guard and the speed changes end here).
void updateDanmakuRenderOptions(PlayerViewState &player, std::optional<double> rate = std::nullopt);

// The renderer's creation callback in the player: keeps the handle, gives it
// the options of the published speed and matches it to playback.
void attachDanmakuRenderer(PlayerViewState &player, std::shared_ptr<DanmakuRendererHandle> handle);

} // namespace tavik
