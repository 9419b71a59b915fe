// The three loads an open leans on: the viewer's player settings, the
// enhancement choices and the series' intro skip.
#include "playback/session/PlaybackOpening.h"
#include "playback/session/SessionContext.h"

#include "playback/log/LogValues.h"
#include "playback/log/UrlRedaction.h"
#include "playback/session/DecodePolicy.h"
#include "playback/session/SessionDanmaku.h"
#include "playback/session/SessionHooks.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "settings/SettingsStore.h"

namespace tavik {

namespace {

// Floats go through logReal so they read like the other numbers of the log. Everything else is
// dumped as JSON, so a string keeps its quotes and a bool reads true or false.
QString jsonScalarText(const nlohmann::ordered_json &value)
{
    if (value.is_number_float())
        return logReal(value.get<double>());
    return QString::fromStdString(value.dump());
}

} // namespace

// Builds the one-line "{key: value, key: value}" form that SETTINGS_LOADED logs. The ordered JSON
// keeps the keys in the order danmakuDisplayToJson wrote them, and an empty object gives "{}".
QString PlaybackOpening::danmakuDisplayText(const PlayerSettings &settings)
{
    QStringList entries;
    const nlohmann::ordered_json display = danmakuDisplayToJson(settings.danmakuDisplay);
    for (const auto &[key, value] : display.items())
        entries << QString::fromStdString(key) + QStringLiteral(": ") + jsonScalarText(value);
    return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// Loads the player settings, settles on the decoding form, rebuilds the pipeline if it has another
// form, and only then publishes. The order matters: which enhancement modes may be shown depends
// on the pipeline that is in place after the switch.
QCoro::Task<void> PlaybackOpening::applyLoadedSettings()
{
    const SessionHold keep(m_context);
    const SessionGuard guard = SessionGuard::active(m_context.lock());
    try {
        auto loading = SettingsStore::instance().loadPlayerSettings();
        const PlayerSettings settings = co_await loading;
        // The view can go away while the store loads; nothing of the session may be touched before
        // this check.
        if (!guard.holds())
            co_return;
        // The persisted flag outranks the stored mode: with the flag set and Auto stored, the mode
        // becomes Cpu and compatibility is on. With the flag clear and Auto stored, the system
        // check can still turn compatibility on, but the mode stays Auto and is published as Auto.
        const bool persisted = settings.videoCompatibilityMode;
        const VideoDecodeMode decodeMode = persisted ? VideoDecodeMode::Cpu : settings.videoDecodeMode;
        bool compatibility = decodeMode == VideoDecodeMode::Cpu;
        if (!compatibility && guard.context().needsCompatibilityDecoding)
            compatibility = guard.context().needsCompatibilityDecoding();
        const media::VideoPipeline &pipeline = guard.context().pipeline;
        // Compatibility means software decoding with hwdec "auto-copy". A pipeline already in that
        // form is not rebuilt; software with another hwdec value, or a hardware pipeline, is.
        const bool compatibilityForm = !pipeline.hardware && pipeline.hwdec == QLatin1String("auto-copy");
        if (compatibility && !compatibilityForm && guard.context().switchVideoPipeline) {
            // The reason tells a stored compatibility flag from the other causes; a stored Cpu
            // mode without the flag goes under the second one.
            const QString reason = persisted ? QStringLiteral("persisted-video-compatibility")
                                             : QStringLiteral("system-video-compatibility");
            auto switching = guard.context().switchVideoPipeline(false, QStringLiteral("auto-copy"), reason);
            co_await switching;
            // The switch is a second wait, so the guard is asked again. Returning here leaves the
            // compatibility flag and the published settings as they were.
            if (!guard.holds())
                co_return;
        }
        SessionContext &context = guard.context();
        // Set whether or not a rebuild was needed, and only after one has finished; if the switch
        // throws, the old value stays.
        context.compatibility = compatibility;
        if (context.decoding)
            context.decoding->takeSessionMode(decodeMode);
        if (context.settingsApplied)
            context.settingsApplied(settings);
        const bool promptDismissed = settings.hardwareDecodePromptDismissed;
        // The guide is offered only in Auto mode, and only to a viewer who has neither dismissed
        // the prompt nor been shown the guide before.
        const bool guideAvailable =
            decodeMode == VideoDecodeMode::Auto && !promptDismissed && !settings.decodeGuideShownOnce;
        // Read from the context after the possible switch. Outside hardware decoding both
        // enhancement modes are published as Off; the stored choices are not changed, so a later
        // hardware session can find them again.
        const bool keepsEnhancement = context.pipeline.hardware && !compatibility;
        const EnhanceMode enhance = keepsEnhancement ? settings.enhanceMode : EnhanceMode::Off;
        const FrameInterpolationMode frame =
            keepsEnhancement ? settings.frameInterpolationMode : FrameInterpolationMode::Off;
        const DanmakuDisplaySettings &look = settings.danmakuDisplay;
        PlayerUiPublisher &ui = *context.ui;
        // Published as one update, so the settings change together. The guide's visibility is
        // handed back with its current value: loading settings neither opens nor closes it.
        ui.updatePlayerUiState({.volume = settings.volume,
                                .playbackSpeed = settings.playbackSpeed,
                                .danmakuEnabled = settings.dmEnabled,
                                .danmakuColor = look.color,
                                .danmakuAreaPercent = look.areaPercent,
                                .danmakuFontSize = look.fontSize,
                                .danmakuSpeed = look.speed,
                                .danmakuOpacityPercent = look.opacityPercent,
                                .danmakuFpsLimit = look.fpsLimit,
                                .decodeMode = decodeMode,
                                .decodeGuideAvailable = guideAvailable,
                                .decodeGuideVisible = ui.copies().ui.decodeGuideVisible,
                                .decodeGuideDismissed = promptDismissed,
                                .enhanceMode = enhance,
                                .frameInterpolationMode = frame});
        context.appendPlayerLog(
            QStringLiteral("SETTINGS_LOADED decodeMode=%1 enhance=%2 frame=%3 compatibility=%4 hardware=%5 hwdec=%6 "
                           "persistedCompatibility=%7 hardwarePromptDismissed=%8 decodeGuideShownOnce=%9")
                .arg(videoDecodeModeName(decodeMode), enhanceModeName(enhance), frameInterpolationModeName(frame),
                     logFlag(compatibility), logFlag(context.pipeline.hardware), context.pipeline.hwdec,
                     logFlag(persisted), logFlag(promptDismissed), logFlag(settings.decodeGuideShownOnce))
            + QStringLiteral(" dmEnabled=%1 danmakuDisplay=%2 volume=%3 speed=%4")
                  .arg(logFlag(settings.dmEnabled), danmakuDisplayText(settings), logReal(settings.volume),
                       logReal(settings.playbackSpeed)));
        // Comes after the publish, when the loaded danmaku switch and look are already in the UI
        // state.
        context.danmaku->syncWithPlayback();
    } catch (const std::exception &e) {
        // Asks only that the context still exists, not that the guard holds, so a failed load is
        // logged even after the view went inactive.
        if (const auto context = m_context.lock())
            context->appendPlayerLog(QStringLiteral("SETTINGS_LOAD_ERROR ") + redactedErrorText(e));
    }
}

// Brings the two enhancement choices in line with the pipeline before an open relies on them:
// forced to Off without hardware decoding, otherwise read from the store, but only while both are
// published as Off.
QCoro::Task<void> PlaybackOpening::ensureEnhanceSettingsLoaded()
{
    const SessionHold keep(m_context);
    const SessionGuard guard = SessionGuard::active(m_context.lock());
    if (!guard.holds())
        co_return;
    SessionContext &context = guard.context();
    // Decided without asking the store, since the stored choices cannot apply here.
    if (!context.pipeline.hardware || context.compatibility) {
        context.ui->updatePlayerUiState(
            {.enhanceMode = EnhanceMode::Off, .frameInterpolationMode = FrameInterpolationMode::Off});
        context.appendPlayerLog(QStringLiteral("SETTINGS_ENSURE_LOADED compatibility=%1 hardware=%2 enhance=off frame=off")
                                    .arg(logFlag(context.compatibility), logFlag(context.pipeline.hardware)));
        co_return;
    }
    const PlayerUiState &current = context.ui->copies().ui;
    // One mode that is on is enough to keep both as they are. With enhancement Off and
    // interpolation on, for instance, the stored enhancement mode is not read.
    if (current.enhanceMode != EnhanceMode::Off || current.frameInterpolationMode != FrameInterpolationMode::Off)
        co_return;
    try {
        auto enhanceLoad = SettingsStore::instance().loadEnhanceMode();
        const EnhanceMode enhance = co_await enhanceLoad;
        auto frameLoad = SettingsStore::instance().loadFrameInterpolationMode();
        // One guard check after both loads is enough, because nothing of the session is used
        // between them.
        const FrameInterpolationMode frame = co_await frameLoad;
        if (!guard.holds())
            co_return;
        guard.context().ui->updatePlayerUiState({.enhanceMode = enhance, .frameInterpolationMode = frame});
        guard.context().appendPlayerLog(QStringLiteral("SETTINGS_ENSURE_LOADED enhance=%1 frame=%2")
                                            .arg(enhanceModeName(enhance), frameInterpolationModeName(frame)));
    } catch (const std::exception &e) {
        // Unlike applyLoadedSettings, this stays silent once the guard no longer holds.
        if (guard.holds())
            guard.context().appendPlayerLog(QStringLiteral("SETTINGS_ENSURE_LOAD_ERROR ") + redactedErrorText(e));
    }
}

// Both keys are taken by value because they must outlive the wait. There is no catch here, so a
// failing load reaches whoever awaits the task.
QCoro::Task<void> PlaybackOpening::loadSessionIntroSkip(QString openKey, QString probeKey)
{
    const SessionHold keep(m_context);
    const SessionGuard guard = SessionGuard::active(m_context.lock());
    auto loading = SettingsStore::instance().loadIntroSkip(probeKey);
    const IntroSkipSetting setting = co_await loading;
    // A newer open may have replaced the open key during the load. The result then belongs to the
    // older open and is dropped; otherwise it would overwrite the newer one's intro skip.
    if (!guard.holds() || guard.context().openKey != openKey)
        co_return;
    SessionContext &context = guard.context();
    // The probe key and the setting read under it are stored together, with no wait between them,
    // so they always match here.
    context.probeKey = probeKey;
    context.ui->updatePlayerUiState({.introSkip = setting});
    context.appendPlayerLog(QStringLiteral("INTRO_SKIP_LOAD key=%1 enabled=%2 seconds=%3")
                                .arg(probeKey, logFlag(setting.enabled))
                                .arg(setting.seconds));
}

} // namespace tavik
