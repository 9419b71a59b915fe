/*
 * Completes a partly filled set of session dependencies, so a caller can replace single ones and
 * leave the rest to the application's own services. Each empty member gets its default
 * independently, and members already set are kept. Most defaults are functions that reach their
 * service only when called, so filling them in does not touch the settings, login or catalogue
 * singletons.
 */
#include "playback/session/SessionDependencies.h"

#include "playback/log/PlayerLogFile.h"
#include "playback/media/MediaCache.h"
#include "playback/media/MediaPlayerFactory.h"
#include "playback/session/CompatibilityDecoding.h"
#include "playback/session/PlaybackOpening.h"
#include "services/AuthService.h"
#include "services/CatalogService.h"
#include "settings/SettingsStore.h"

namespace tavik {

SessionDependencies SessionDependencies::withDefaults() const
{
    // Works on a copy: the caller's set keeps its gaps and can be completed again.
    SessionDependencies d = *this;
    if (!d.ensureMediaEngine)
        d.ensureMediaEngine = [] { media::ensureMediaEngineInitialized(); };
    if (!d.playerLogFile)
        d.playerLogFile = [] { return tavik::playerLogFile(); };
    if (!d.prepareMediaCacheDir)
        d.prepareMediaCacheDir = [] { return media::prepareMediaCacheDir(); };
    if (!d.needsCompatibilityDecoding)
        d.needsCompatibilityDecoding = [] { return tavik::needsCompatibilityDecoding(); };
    if (!d.displayWakeLock)
        d.displayWakeLock = [] { return platform::systemDisplayWakeLock(); };
    if (!d.currentViewerSession)
        d.currentViewerSession = [] { return AuthService::instance().session(); };
    if (!d.refreshViewerSession)
        d.refreshViewerSession = [] { return AuthService::instance().refreshUserInfo(); };
    if (!d.resolvePlaySource)
        d.resolvePlaySource = catalogPlaySourceResolver();
    if (!d.loadPreferredQuality)
        d.loadPreferredQuality = [] { return SettingsStore::instance().loadPreferredQuality(); };
    if (!d.savePreferredQuality) {
        // The label is a by-value parameter and nothing is captured, so the coroutine owns all it
        // needs while suspended. A failed save surfaces at the co_await and passes to whoever
        // awaits this task.
        d.savePreferredQuality = [](QString label) -> QCoro::Task<void> {
            auto saving = SettingsStore::instance().savePreferredQuality(std::move(label));
            co_await saving;
        };
    }
    if (!d.savePlaybackSpeed) {
        d.savePlaybackSpeed = [](double speed) -> QCoro::Task<void> {
            auto saving = SettingsStore::instance().savePlaybackSpeed(speed);
            co_await saving;
        };
    }
    if (!d.saveVolume) {
        d.saveVolume = [](double volume) -> QCoro::Task<void> {
            auto saving = SettingsStore::instance().saveVolume(volume);
            co_await saving;
        };
    }
    if (!d.reportWatchProgress) {
        d.reportWatchProgress = [](QString videoId, QString line, QString part, qint64 seconds) {
            return CatalogService::instance().reportWatchProgress(videoId, line, part, seconds);
        };
    }
    if (!d.openingSequence) {
        d.openingSequence = [](std::shared_ptr<SessionContext> context) {
            return std::make_unique<PlaybackOpening>(std::move(context));
        };
    }
    if (!d.hooks)
        d.hooks = std::make_shared<SessionHooks>();
    if (!d.danmaku)
        d.danmaku = [](std::shared_ptr<SessionContext>) { return std::make_unique<SessionDanmaku>(); };
    return d;
}

} // namespace tavik
