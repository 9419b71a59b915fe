#pragma once

#include "TempDataDir.h"
#include "bridge/BridgeClient.h"
#include "playback/session/PlayerViewState.h"
#include "services/AuthService.h"
#include "services/CatalogService.h"

#include <QQuickWindow>
#include <QTemporaryDir>
#include <memory>

namespace tavik {
class VideoSurface;
}

namespace tavik::test {

// A whole playback session as the program runs it: the bridge over the
// stand-in service (with its journal), the catalogue and account facades, a
// signed-in demo viewer, the real libmpv without sound and the video surface
// in a window.
class SessionOnStandIn {
public:
    // `commandsJson`: the stand-in's scenario ("commands" object), none for the plain catalogue.
    explicit SessionOnStandIn(const QString &commandsJson = {});
    ~SessionOnStandIn();

    // Empty when everything is in place.
    QString problem() const { return m_problem; }

    // Signs the demo viewer in; false on failure.
    bool signIn();
    // Creates and sets up the session with `request` (`nextPart` as its
    // next-part callback); without one, the view waits as it does for the
    // watch page's detail, until switchTo().
    PlayerViewState &start(const std::optional<PlayRequest> &request, std::function<void()> nextPart = {});
    // Sources from `resolver` instead of the stand-in's "video.play" (for
    // addresses of a loopback server that misbehaves on purpose).
    void resolveWith(PlaySourceResolver resolver) { m_resolver = std::move(resolver); }
    void switchTo(const PlayRequest &request);
    PlayerViewState &state() { return *m_state; }
    VideoSurface &surface() { return *m_surface; }
    QQuickWindow &window() { return m_window; }
    // Ends the session and waits for its player to go.
    void stop();

    // The commands the stand-in received, in order, each with its thread and payload.
    struct Received {
        QString command;
        QString thread;
        nlohmann::ordered_json payload;
    };
    QList<Received> received() const;
    // The player log so far (without its stamps).
    QStringList logLines();

    CatalogService catalog;
    AuthService auth;

private:

    std::unique_ptr<TempDataDir> m_data;
    QTemporaryDir m_work;
    QString m_journal;
    std::unique_ptr<BridgeClient> m_client;
    QQuickWindow m_window;
    VideoSurface *m_surface = nullptr;
    SessionPtr m_viewer = emptySession();
    std::function<void()> m_nextPart;
    PlaySourceResolver m_resolver;
    std::unique_ptr<PlayerViewState> m_state;
    QString m_problem;
};

// A request of the demo catalogue: 星海旅人 (1001), main line, the episode given.
PlayRequest demoEpisode(const QString &part);

} // namespace tavik::test
