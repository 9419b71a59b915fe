#include "danmaku/DanmakuPlayerOptions.h"

#include "danmaku/DanmakuPipeline.h"
#include "danmaku/DanmakuRendererHandle.h"
#include "playback/session/PlayerViewState.h"
#include "playback/ui/PlayerUiPublisher.h"

namespace tavik {

DanmakuLookInputs danmakuLookOf(PlayerViewState &player)
{
    DanmakuLookInputs inputs;
    if (const PlayerUiPublisher *ui = player.context().ui.get())
        inputs.look = DanmakuLayerSlice::of(ui->copies().ui);
    inputs.fpsOverride = player.perfGuard().perfFpsCap;
    if (const DanmakuPipeline *pipeline = DanmakuPipeline::of(player))
        inputs.fontScale = pipeline->fontScale;
    return inputs;
}

DanmakuRenderOptions buildDanmakuRenderOptions(PlayerViewState &player, std::optional<double> rate)
{
    return buildDanmakuRenderOptions(danmakuLookOf(player), rate);
}

void updateDanmakuRenderOptions(PlayerViewState &player, std::optional<double> rate)
{
    const DanmakuPipeline *pipeline = DanmakuPipeline::of(player);
    if (pipeline && pipeline->renderer())
        pipeline->renderer()->updateOptions(buildDanmakuRenderOptions(player, rate));
}

void attachDanmakuRenderer(PlayerViewState &player, std::shared_ptr<DanmakuRendererHandle> handle)
{
    DanmakuPipeline *pipeline = DanmakuPipeline::of(player);
    if (!pipeline)
        return;
    pipeline->setRenderer(std::move(handle));
    std::optional<double> published;
    if (PlayerUiNotifiers *n = player.notifiers())
        published = n->uiState().playbackSpeed;
    updateDanmakuRenderOptions(player, published);
    pipeline->syncDanmakuWithPlayback();
}

} // namespace tavik
