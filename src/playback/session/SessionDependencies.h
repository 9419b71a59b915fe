#pragma once

#include "platform/DisplaySleepGuard.h"
#include "platform/WindowHost.h"
#include "playback/session/OpeningSequence.h"
#include "playback/session/PlaybackProgress.h"
#include "playback/session/SessionContext.h"
#include "playback/session/SessionDanmaku.h"
#include "playback/session/SessionHooks.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace tavik::media {
class MediaPlayerFactory;
}
namespace tavik::platform {
class NativeFullscreenChannel;
} // namespace tavik::platform

namespace tavik {

// What a session takes from the rest of the program. Anything left unset is
// the program's own (libmpv, the player log file, the media cache, the
// system's version and wake lock, the account facade's session, the
// catalogue facade's play sources and history reports, the settings store's
// preferred quality, the real open sequence); tests set fakes.
struct SessionDependencies {
    std::function<void()> ensureMediaEngine;
    // Not owned; it outlives the session. Null: the process's factory at set-up.
    media::MediaPlayerFactory *playerFactory = nullptr;
    std::function<QString()> playerLogFile;
    std::function<QString()> prepareMediaCacheDir;
    std::function<bool()> needsCompatibilityDecoding;
    std::function<std::unique_ptr<platform::DisplayWakeLock>()> displayWakeLock;
    std::function<SessionPtr()> currentViewerSession;
    // Asks the service for the viewer's session anew ("auth.get_user_info").
    std::function<QCoro::Task<SessionPtr>()> refreshViewerSession;
    PlaySourceResolver resolvePlaySource;
    PreferredQualityLoader loadPreferredQuality;
    // Saves the quality the viewer chose in the menu.
    std::function<QCoro::Task<void>(QString label)> savePreferredQuality;
    // Save the viewer's speed and volume.
    std::function<QCoro::Task<void>(double)> savePlaybackSpeed;
    std::function<QCoro::Task<void>(double)> saveVolume;
    WatchProgressReporter reportWatchProgress;
    OpeningSequenceFactory openingSequence;
    std::shared_ptr<SessionHooks> hooks;
    // The danmaku pipeline; unset: one that does nothing.
    SessionDanmakuFactory danmaku;
    // The window the player fills in fullscreen (null: none, fullscreen
    // fails), and the host's native fullscreen channel (null: none).
    QPointer<platform::WindowHost> window;
    std::shared_ptr<platform::NativeFullscreenChannel> fullscreenChannel;

    // A copy with every unset member set to the program's own.
    SessionDependencies withDefaults() const;
};

} // namespace tavik
