#include "playback/session/SettingsPanelActions.h"

#include "playback/session/DecodeFields.h"
#include "playback/session/PlayerCalls.h"
#include "playback/session/PlayerEvents.h"
#include "playback/session/SessionContext.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "settings/SettingsStore.h"

#include <algorithm>

namespace tavik {

IntroSkipSetting introSkipSetting(bool enabled, qint64 seconds)
{
    return IntroSkipSetting{enabled, static_cast<int>(std::clamp<qint64>(seconds, 0, 600))};
}

SettingsPanelActions::SettingsPanelActions(std::shared_ptr<SessionContext> context, DecodeFields &decode,
                                           PlayerEvents &events)
    : m_context(std::move(context)), m_decode(decode), m_events(events)
{
}

bool SettingsPanelActions::active() const { return m_context && m_context->isPlayerActive(); }

void SettingsPanelActions::changeIntroSkip(IntroSkipSetting setting)
{
    if (!active())
        return;
    SessionContext &context = *m_context;
    const QString key = context.probeKey;
    context.ui->updatePlayerUiState({.introSkip = setting});
    context.appendPlayerLog(QStringLiteral("INTRO_SKIP_CHANGE key=%1 enabled=%2 seconds=%3")
                                .arg(key, setting.enabled ? QStringLiteral("true") : QStringLiteral("false"))
                                .arg(setting.seconds));
    saveInBackgroundLogged(SettingsStore::instance().saveIntroSkip(key, setting), m_context,
                           QStringLiteral("INTRO_SKIP_SAVE"), QStringLiteral("保存片头跳过设置失败"));
    m_events.checkIntroSkip(context.ui->playbackTimes().position);
}

QCoro::Task<void> SettingsPanelActions::skipIntroNow()
{
    const SessionHold keep(m_context);
    if (!active())
        co_return;
    const SessionGuard guard = SessionGuard::forOpen(m_context);
    auto skipping = m_events.skipIntro(m_context->ui->copies().ui.introSkip, false);
    const bool done = co_await skipping;
    // A newer open has its own intro.
    if (done && guard.holds())
        m_events.markIntroHandled();
}

void SettingsPanelActions::setDecodeReminderEnabled(bool enabled)
{
    if (!active())
        return;
    SessionContext &context = *m_context;
    const PlayerUiState &ui = context.ui->copies().ui;
    const bool dismissed = !enabled;
    if (dismissed == ui.decodeGuideDismissed && !ui.decodeGuideVisible)
        return;
    m_decode.decodeGuideTimer.cancel();
    if (enabled) {
        m_decode.decodeGuideShownOnce = false;
        saveInBackgroundLogged(SettingsStore::instance().saveDecodeGuideShownOnce(false), m_context,
                               QStringLiteral("DECODE_SETTINGS_GUIDE_SHOWN_RESET"));
    }
    const bool available = !dismissed && ui.decodeMode == VideoDecodeMode::Auto && !m_decode.decodeGuideShownOnce;
    context.ui->updatePlayerUiState(
        {.decodeGuideAvailable = available, .decodeGuideVisible = false, .decodeGuideDismissed = dismissed});
    saveInBackgroundLogged(SettingsStore::instance().saveHardwareDecodePromptDismissed(dismissed), m_context,
                           QStringLiteral("DECODE_SETTINGS_GUIDE_SETTING_SAVE"), QStringLiteral("保存提醒设置失败"));
    context.appendPlayerLog(QStringLiteral("DECODE_SETTINGS_GUIDE_SETTING enabled=")
                            + (enabled ? QStringLiteral("true") : QStringLiteral("false")));
}

} // namespace tavik
