#pragma once

#include "bridge/Completion.h"
#include "bridge/RequestToken.h"
#include "playback/session/OpeningSequence.h"
#include "playback/source/QualityChoice.h"

#include <memory>
#include <optional>

namespace tavik {

struct PlayerSettings;

// The way from a play request to a playing stream: the first start of the
// view (settings, an early resolution of the sources, the pipeline options)
// and every open of a requested episode, step by step, with the checks after
// each wait that stop an open silently once a newer one (or the view's end)
// has replaced it. Owns the settings load of the start and the prefetched
// sources.
class PlaybackOpening final : public OpeningSequence {
public:
    explicit PlaybackOpening(std::shared_ptr<SessionContext> context);

    QCoro::Task<void> startPlayback() override;
    QCoro::Task<void> openPlayback() override;
    QCoro::Task<void> awaitSettingsLoad() override;
    void dispose() override;

    // Starts resolving the current request's sources now; its failure reaches
    // only the open that takes it.
    void prefetchPlaybackSource();
    // The viewer's player settings into the session ("SETTINGS_LOADED ...").
    // Never throws.
    QCoro::Task<void> applyLoadedSettings();
    // Enhancement and frame interpolation before an open: off without a
    // hardware pipeline or in compatibility, else as saved. Never throws.
    QCoro::Task<void> ensureEnhanceSettingsLoaded();
    // The series' intro-skip setting, for the open of `openKey`.
    QCoro::Task<void> loadSessionIntroSkip(QString openKey, QString probeKey);

    // The text of the "SETTINGS_LOADED" line for `settings` as the session applied them.
    static QString danmakuDisplayText(const PlayerSettings &settings);

private:
    using SourceCompletion = bridge::SharedCompletion<ResolvedSource>;

    QCoro::Task<ResolvedSource> takeOrResolveSource(PlayRequest request, bool &prefetched);
    // For `request`'s episode: the sources asked for another one are given up.
    SourceResolution sourceResolution(const PlayRequest &request);
    RequestToken sourceTokenFor(const PlayRequest &request);
    void showWaitingForRequest();
    void resetForNewEpisode(const PlayRequest &request);
    void reportOpenFailure(const SessionGuard &guard, const std::exception &error);
    // A failed open leaves nothing playing nor loading.
    static void endFailedOpen(const std::shared_ptr<SessionContext> &context);

    std::weak_ptr<SessionContext> m_context;
    std::shared_ptr<bridge::SharedCompletion<bool>> m_settingsLoad;
    std::shared_ptr<SourceCompletion> m_prefetched;
    std::optional<QString> m_prefetchKey;
    // The "video.play" of the episode being opened; superseded with it.
    RequestCanceller m_sourceRequests;
    std::optional<QString> m_sourceKey;
};

} // namespace tavik
