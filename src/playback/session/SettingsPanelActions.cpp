#include "playback/session/SettingsPanelActions.h"

#include "playback/log/LogValues.h"
#include "playback/log/UrlRedaction.h"
#include "playback/session/DecodeFields.h"
#include "playback/session/PlayerEvents.h"
#include "playback/session/SessionContext.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "settings/SettingsStore.h"

#include <algorithm>

namespace tavik {

namespace {

// Runs a save nobody waits for; a failure logs "<prefix>_ERROR" and
// "<prefix>_STACK", and shows `toast` unless it is empty.
QCoro::Task<void> saveLogged(QCoro::Task<> saving, std::weak_ptr<SessionContext> weak, QString prefix, QString toast)
{
    try {
        co_await saving;
    } catch (...) {
        const auto context = weak.lock();
        if (!context || !context->isPlayerActive())
            co_return;
        context->appendPlayerLog(prefix + QStringLiteral("_ERROR ") + redactedErrorText(std::current_exception()));
        context->appendPlayerLog(prefix + QStringLiteral("_STACK ") + logStack());
        if (!toast.isEmpty())
            context->ui->showToastAndLog(toast);
    }
}

} // namespace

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
    startIgnoringFailure(saveLogged(SettingsStore::instance().saveIntroSkip(key, setting), m_context,
                                    QStringLiteral("INTRO_SKIP_SAVE"), QStringLiteral("保存片头跳过设置失败")));
    m_events.checkIntroSkip(context.ui->playbackTimes().position);
}

QCoro::Task<void> SettingsPanelActions::skipIntroNow()
{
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
        startIgnoringFailure(saveLogged(SettingsStore::instance().saveDecodeGuideShownOnce(false), m_context,
                                        QStringLiteral("DECODE_SETTINGS_GUIDE_SHOWN_RESET"), QString()));
    }
    const bool available = !dismissed && ui.decodeMode == VideoDecodeMode::Auto && !m_decode.decodeGuideShownOnce;
    context.ui->updatePlayerUiState(
        {.decodeGuideAvailable = available, .decodeGuideVisible = false, .decodeGuideDismissed = dismissed});
    startIgnoringFailure(saveLogged(SettingsStore::instance().saveHardwareDecodePromptDismissed(dismissed),
                                    m_context, QStringLiteral("DECODE_SETTINGS_GUIDE_SETTING_SAVE"),
                                    QStringLiteral("保存提醒设置失败")));
    context.appendPlayerLog(QStringLiteral("DECODE_SETTINGS_GUIDE_SETTING enabled=")
                            + (enabled ? QStringLiteral("true") : QStringLiteral("false")));
}

} // namespace tavik
