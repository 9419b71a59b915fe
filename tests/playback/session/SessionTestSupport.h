#pragma once

#include "FakeClock.h"
#include "FakeMediaPlayer.h"
#include "FakePlaySource.h"
#include "HeldCall.h"
#include "TempDataDir.h"
#include "platform/NativeFullscreenChannel.h"
#include "playback/session/PlayerViewState.h"

#include <QStringList>
#include <deque>
#include <memory>

namespace tavik::test {

// One list of what happened, in order, shared by the fakes of a test.
using EventList = std::shared_ptr<QStringList>;

// Records every hook call as "hook <name>".
class RecordingHooks final : public SessionHooks {
public:
    explicit RecordingHooks(EventList events) : m_events(std::move(events)) {}
    void addWindowListener(PlayerViewState &) override { add("addWindowListener"); }
    void removeWindowListener(PlayerViewState &) override { add("removeWindowListener"); }
    void listenDanmakuInputFocus() override { add("listenDanmakuInputFocus"); }
    void disposeInputs() override { add("disposeInputs"); }
    void focusPlayerShortcutsAfterNextFrame() override { add("focusPlayerShortcutsAfterNextFrame"); }
    void setPanelFullscreen(bool on) override { add(on ? "setPanelFullscreen true" : "setPanelFullscreen false"); }
    void cancelDanmakuEmissions() override { add("cancelDanmakuEmissions"); }

private:
    void add(const QString &name) { m_events->append(QStringLiteral("hook ") + name); }
    EventList m_events;
};

// The system's wake lock: records "wakeLock <true|false>" and refuses while
// told; while `defer` is set, its answers wait for answerNext() (a desktop
// that is slow to answer), and none comes once the lock is gone.
class FakeWakeLock final : public platform::DisplayWakeLock {
public:
    struct Script {
        bool refuse = false;
        bool defer = false;
        std::deque<std::pair<std::weak_ptr<bool>, std::function<void()>>> answers;
        // Answers the oldest request still waiting; false when none waits.
        bool answerNext();
    };
    FakeWakeLock(EventList events, std::shared_ptr<Script> script)
        : m_events(std::move(events)), m_script(std::move(script))
    {
    }
    void request(bool keepAwake, Done done) override;

private:
    EventList m_events;
    std::shared_ptr<Script> m_script;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Records "startPlayback" and "openPlayback <open key>"; the settings load of a start
// waits while `holdSettings` is set, until releaseSettings(). With a resolver
// in the session, an open resolves the request and opens its address, like
// the real open: checking the open key after each wait.
class ScriptedOpening final : public OpeningSequence {
public:
    struct Script {
        bool holdSettings = false;
        bool resolve = false;
        int starts = 0;
        int opens = 0;
        void releaseSettings();
        std::shared_ptr<struct SettingsGate> gate;
    };
    ScriptedOpening(std::shared_ptr<SessionContext> context, std::shared_ptr<Script> script, EventList events);
    QCoro::Task<void> startPlayback() override;
    QCoro::Task<void> openPlayback() override;
    QCoro::Task<void> awaitSettingsLoad() override;

private:
    std::weak_ptr<SessionContext> m_context;
    std::shared_ptr<Script> m_script;
    EventList m_events;
};

// The host's fullscreen channel, scripted: answers "isCoveringMonitor" from
// `covers` (one answer per call, the last one repeated), records every call
// ("setCursorVisible" with its argument), never answers `hang`, and answers
// every method with `missing` as a missing implementation.
class ScriptedChannel final : public platform::NativeFullscreenChannel {
public:
    QList<bool> covers{false};
    QString hang;
    QString missing;
    QStringList calls;
    void invokeMethod(const QString &method, const QVariant &argument, Reply reply) override
    {
        calls << method + (method == QLatin1String("setCursorVisible") ? u' ' + argument.toString() : QString());
        if (method == hang)
            return;
        if (method == missing) {
            reply({platform::ChannelReply::Outcome::MissingImplementation, {}, QStringLiteral("not implemented")});
            return;
        }
        if (method == QLatin1String("isCoveringMonitor")) {
            const bool answer = covers.size() > 1 ? covers.takeFirst() : covers.first();
            reply({platform::ChannelReply::Outcome::Value, answer, {}});
            return;
        }
        reply({});
    }
};

// A session with fakes all round, in virtual time and a private data folder.
struct SessionFixture {
    SessionFixture();
    ~SessionFixture();

    // Creates the state with `request` (none: no request yet).
    PlayerViewState &create(std::optional<PlayRequest> request);
    // Creates and sets up the state, and plays the video surface's part.
    PlayerViewState &start(std::optional<PlayRequest> request);
    // With the program's own open sequence: starts the view with `request`
    // and lets the sources of its first open answer.
    PlayerViewState &openFirst(const PlayRequest &request);
    PlayerViewState &state() { return *m_state; }
    // The page closed: the state object is destroyed (its tear-down runs first).
    void destroy() { m_state.reset(); }
    // The view rebuilt with another request (none: no request).
    void switchTo(std::optional<PlayRequest> request);
    FakeMediaPlayer &player() { return *factory->last(); }
    // The player log's lines since the view started, without their stamps.
    QStringList logLines();
    QStringList logLinesStartingWith(const QString &prefix);
    // Waits (running the event loop) until a log line starts with `prefix`,
    // `count` times in all.
    bool waitForLog(const QString &prefix, int count = 1);
    // The events from position `from` on.
    QStringList eventsFrom(int from) const { return events->mid(from); }

    VirtualTime time;
    TempDataDir data;
    EventList events = std::make_shared<QStringList>();
    std::shared_ptr<FakeMediaPlayerFactory> factory = std::make_shared<FakeMediaPlayerFactory>();
    std::shared_ptr<FakeWakeLock::Script> wakeLock = std::make_shared<FakeWakeLock::Script>();
    std::shared_ptr<ScriptedOpening::Script> opening = std::make_shared<ScriptedOpening::Script>();
    std::shared_ptr<PlaySourceScript> sources = std::make_shared<PlaySourceScript>();
    bool systemNeedsCompatibility = false;
    // The session's danmaku pipeline; none: the plain one.
    SessionDanmakuFactory danmaku;
    // The program's own open sequence in place of the scripted one.
    bool realOpening = false;
    // The window and the host's fullscreen channel (none: no window, no channel).
    platform::WindowHost *window = nullptr;
    std::shared_ptr<platform::NativeFullscreenChannel> fullscreenChannel;
    // The view's callbacks, handed over with every configuration.
    std::function<void()> nextPart;
    std::function<void(qint64)> positionChanged;
    std::function<void(QSizeF)> videoSizeChanged;
    // The viewer the session starts with (not signed in unless a test says so).
    SessionPtr viewer = emptySession();
    // What the service answers a session refresh with (none: `viewer`).
    SessionPtr refreshedViewer;
    bool refreshFails = false;
    QString preferredQuality;
    // Each save of the preferred quality: "save quality <label>".
    // Each watch-history report: "history <video>|<line>|<part> <seconds>";
    // while set, a report waits for it to be answered.
    std::shared_ptr<HeldVoidCall> heldHistory;
    void signIn();
    QString logPath;

private:
    std::unique_ptr<PlayerViewState> m_state;
};

PlayRequest episode(const QString &part, qint64 startSeconds = 0);

} // namespace tavik::test
