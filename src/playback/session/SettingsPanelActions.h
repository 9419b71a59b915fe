#pragma once

#include "settings/PlayerPreferences.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace tavik {

struct DecodeFields;
class PlayerEvents;
struct SessionContext;

// A title's intro skip with its seconds held to 0..600, as every change
// from the settings panel is made.
IntroSkipSetting introSkipSetting(bool enabled, qint64 seconds);

// What the player's settings panel changes: the title's intro skip and the
// decode reminder. Each publishes first; the saves run on and only log (and,
// where the viewer should know, toast) a failure. One per session.
class SettingsPanelActions {
public:
    SettingsPanelActions(std::shared_ptr<SessionContext> context, DecodeFields &decode, PlayerEvents &events);

    // Published, logged, saved under the title's key, then checked against
    // the position so that switching it on near the start skips at once.
    void changeIntroSkip(IntroSkipSetting setting);
    void setDecodeReminderEnabled(bool enabled);
    // "立即跳过": seeks to the setting's seconds whether or not automatic
    // skipping is on; once it did, this open's intro counts as handled.
    QCoro::Task<void> skipIntroNow();

private:
    bool active() const;

    std::shared_ptr<SessionContext> m_context;
    DecodeFields &m_decode;
    PlayerEvents &m_events;
};

} // namespace tavik
