/*
 * Connects a player's session to its danmaku renderer: gathers the published look, the speed
 * shown, the frame cap override and the font scale, builds render options from them and hands
 * these to the attached renderer, if there is one.
 */
#include "danmaku/DanmakuPlayerOptions.h"

#include "danmaku/DanmakuRendererHandle.h"
#include "playback/session/PlayerViewState.h"
#include "playback/ui/PlayerUiPublisher.h"

namespace tavik {

DanmakuLookInputs danmakuLookOf(PlayerViewState &player)
{
    return danmakuLookOf(player.context().ui.get(), player.perfGuard().perfFpsCap, player.danmaku().fontScale);
}

DanmakuLookInputs danmakuLookOf(const PlayerUiPublisher *ui, std::optional<int> fpsOverride, double fontScale)
{
    DanmakuLookInputs inputs;
    if (ui) {
        inputs.look = DanmakuLayerSlice::of(ui->copies().ui);
        // The slice above carries a speed too, so it must be filled first; the speed shown then
        // replaces it when there are notifiers.
        if (const PlayerUiNotifiers *shown = ui->notifiers())
            inputs.look.playbackSpeed = shown->uiState().playbackSpeed;
    }
    inputs.fpsOverride = fpsOverride;
    inputs.fontScale = fontScale;
    return inputs;
}

DanmakuRenderOptions buildDanmakuRenderOptions(PlayerViewState &player, std::optional<double> rate)
{
    return buildDanmakuRenderOptions(danmakuLookOf(player), rate);
}

void updateDanmakuRenderOptions(PlayerViewState &player, std::optional<double> rate)
{
    if (const auto &renderer = player.danmaku().danmakuRenderer)
        renderer->updateOptions(buildDanmakuRenderOptions(player, rate));
}

void attachDanmakuRenderer(PlayerViewState &player, std::shared_ptr<DanmakuRendererHandle> handle)
{
    // The handle is stored first because the update below looks the renderer up in the player.
    player.danmaku().danmakuRenderer = std::move(handle);
    std::optional<double> published;
    if (PlayerUiNotifiers *n = player.notifiers())
        published = n->uiState().playbackSpeed;
    updateDanmakuRenderOptions(player, published);
    player.danmakuPipeline().syncWithPlayback();
}

} // namespace tavik
