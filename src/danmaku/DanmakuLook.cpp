/*
 * Carries the viewer's danmaku choices from the controls to the published UI state, the settings
 * and the renderer. Each look setter brings its value into range and goes through changeLook() to
 * publishLook(), which publishes first, then saves and, where asked, refreshes the renderer. That
 * order matters because saving reads the whole look back from the session's UI copies. Switching
 * comments on or off takes its own path, as it also involves the performance guard and the
 * emission timeline.
 */
#include "danmaku/DanmakuLook.h"

#include "danmaku/DanmakuPipeline.h"
#include "danmaku/DanmakuPlayerOptions.h"
#include "danmaku/DanmakuRendererHandle.h"
#include "playback/session/PlayerViewState.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <vector>

namespace tavik {

namespace {

DanmakuLookSavers savers(PlayerViewState &player)
{
    // The pipeline may carry its own savers; when the session's danmaku object is of another
    // class, the settings store's defaults are used.
    const DanmakuPipeline *pipeline = DanmakuPipeline::of(player);
    return (pipeline ? pipeline->lookSavers() : DanmakuLookSavers{}).withDefaults();
}

// Publishes one look change; false when the player is no longer active.
bool publishLook(PlayerViewState &player, const PlayerUiChange &change, bool touchesRenderer)
{
    // A refused update ends the change here, so a value that was not published is neither saved
    // nor sent to the renderer.
    if (!player.isPlayerActive() || !player.updatePlayerUiState(change))
        return false;
    saveSessionDanmakuDisplay(player);
    if (touchesRenderer)
        updateDanmakuRenderOptions(player);
    return true;
}

} // namespace

DanmakuLookSavers DanmakuLookSavers::withDefaults() const
{
    // Works on a copy and fills the two savers separately, so a caller can replace one and keep
    // the default for the other.
    DanmakuLookSavers s = *this;
    if (!s.saveDisplay)
        s.saveDisplay = [](DanmakuDisplaySettings look) { return SettingsStore::instance().saveDanmakuDisplay(look); };
    if (!s.saveEnabled)
        s.saveEnabled = [](bool on) { return SettingsStore::instance().saveDanmakuEnabled(on); };
    return s;
}

int snapToPreset(int value, std::span<const int> presets)
{
    // The search works on doubles, so the integers are copied over first. The presets must not be
    // empty, because the returned index is used without a check.
    const std::vector<double> real(presets.begin(), presets.end());
    return presets[nearestPresetIndex(real.data(), real.size(), double(value))];
}

double snapFontSizeToPreset(double value)
{
    return nearestPresetValue(kDanmakuFontSizePresets.data(), kDanmakuFontSizePresets.size(), value);
}

// One field of the look, as it is published.
template <typename T>
void changeLook(PlayerViewState &player, std::optional<T> PlayerUiChange::*field, T value, bool touchesRenderer)
{
    // The member pointer selects the one field to set, which lets the integer settings and the
    // font size share this path.
    PlayerUiChange change;
    change.*field = value;
    publishLook(player, change, touchesRenderer);
}

// A negative colour becomes 0 and one above kMaxDanmakuColor becomes that maximum; unlike the
// other settings, it is not drawn to a preset.
void setDanmakuColor(PlayerViewState &player, int color)
{
    // Only the viewer's own comments take it: nothing on screen changes.
    changeLook(player, &PlayerUiChange::danmakuColor, std::clamp(color, 0, kMaxDanmakuColor), false);
}

void setDanmakuArea(PlayerViewState &player, int percent)
{
    changeLook(player, &PlayerUiChange::danmakuAreaPercent, snapToPreset(percent, kDanmakuAreaPresets), true);
}

void setDanmakuOpacity(PlayerViewState &player, int percent)
{
    changeLook(player, &PlayerUiChange::danmakuOpacityPercent, snapToPreset(percent, kDanmakuOpacityPresets), true);
}

void setDanmakuFontSize(PlayerViewState &player, double size)
{
    changeLook(player, &PlayerUiChange::danmakuFontSize, snapFontSizeToPreset(size), true);
}

void setDanmakuSpeed(PlayerViewState &player, int speed)
{
    changeLook(player, &PlayerUiChange::danmakuSpeed, snapToPreset(speed, kDanmakuSpeedPresets), true);
}

void setDanmakuFpsLimit(PlayerViewState &player, int fps)
{
    changeLook(player, &PlayerUiChange::danmakuFpsLimit, snapToPreset(fps, kDanmakuFpsLimitPresets), true);
}

void saveSessionDanmakuDisplay(PlayerViewState &player)
{
    // Read after publishing, so the field just changed is stored together with the five that were
    // not.
    const PlayerUiState &ui = player.context().ui->copies().ui;
    DanmakuDisplaySettings look;
    look.color = ui.danmakuColor;
    look.areaPercent = ui.danmakuAreaPercent;
    look.fontSize = ui.danmakuFontSize;
    look.speed = ui.danmakuSpeed;
    look.opacityPercent = ui.danmakuOpacityPercent;
    look.fpsLimit = ui.danmakuFpsLimit;
    saveInBackground(savers(player).saveDisplay(look));
}

void toggleDanmaku(PlayerViewState &player)
{
    if (!player.isPlayerActive())
        return;
    // The guard's restore at the next episode keeps what the viewer chose.
    player.perfGuardControl().viewerToggledDanmaku();
    // Worked out before the update is published, while the copies still hold the state being left.
    const bool on = !player.context().ui->copies().ui.danmakuEnabled;
    PlayerUiChange change;
    change.danmakuEnabled = on;
    if (!player.updatePlayerUiState(change))
        return;
    saveInBackground(savers(player).saveEnabled(on));
    SessionDanmaku &pipeline = player.danmakuPipeline();
    // Switching off needs the pause and the timeline reset in addition; the sync below serves both
    // directions and settles whether the renderer runs.
    if (!on) {
        if (const auto &renderer = player.danmaku().danmakuRenderer)
            renderer->pause();
        pipeline.resetTimeline();
    }
    pipeline.syncWithPlayback();
    player.showToastAndLog(on ? QStringLiteral(u"弹幕已开启") : QStringLiteral(u"弹幕已关闭"));
}

} // namespace tavik
