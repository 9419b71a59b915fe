#include "playback/session/SessionParts.h"

#include "playback/session/BarSeek.h"
#include "playback/session/DecodePolicy.h"
#include "playback/session/FullscreenControl.h"
#include "playback/session/KeyboardSeek.h"
#include "playback/session/PerfGuard.h"
#include "playback/session/PictureEnhancement.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/PlaybackProgress.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/PlayerEvents.h"
#include "playback/session/PlayerKeyMap.h"
#include "playback/session/QualitySwitch.h"
#include "playback/session/SessionDanmaku.h"
#include "playback/session/SessionHooks.h"
#include "playback/session/SettingsPanelActions.h"
#include "playback/session/VideoFallback.h"
#include "playback/session/ViewerAdjustments.h"
#include "playback/session/ViewerControls.h"
#include "playback/ui/NativeCursor.h"

namespace tavik {

SessionParts::SessionParts(SessionDependencies dependencies)
    : deps(std::move(dependencies)), context(std::make_shared<SessionContext>())
{
}

SessionParts::~SessionParts() = default;

} // namespace tavik
