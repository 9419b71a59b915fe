/*
 * Builds a playback session on fakes and lets a test decide when its outside answers arrive.
 * create() turns the fixture's fields into the session's dependencies, start() also sets up the
 * player, and openFirst() carries on to the first source lookup. The fakes append to one event
 * list, so a test can check order across them, while the log helpers read back what the session
 * wrote to disk. Fields copied by create() must be set before it runs.
 */
#include "SessionTestSupport.h"

#include "time/Clock.h"
#include "error/AppError.h"

#include "playback/log/PlayerLog.h"
#include "playback/log/PlayerLogWriter.h"
#include "playback/log/UrlRedaction.h"
#include "playback/media/Gate.h"
#include "settings/SettingsStore.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

namespace tavik::test {

using namespace std::chrono_literals;

void FakeWakeLock::request(bool keepAwake, Done done)
{
    m_events->append(QStringLiteral("wakeLock ") + (keepAwake ? QStringLiteral("true") : QStringLiteral("false")));
    // Without `defer` the answer arrives inside request() itself, before the caller gets control
    // back.
    if (!m_script->defer) {
        done(!m_script->refuse);
        return;
    }
    // The queued answer holds the script and not this lock, and reads `refuse` only when it runs,
    // so a test can change the result while the request waits.
    const std::shared_ptr<Script> script = m_script;
    m_script->answers.emplace_back(m_alive, [script, done] { done(!script->refuse); });
}

bool FakeWakeLock::Script::answerNext()
{
    while (!answers.empty()) {
        // Taken off the queue before it runs, so a request made from inside the answer can join
        // the queue without harm.
        auto [alive, answer] = std::move(answers.front());
        answers.pop_front();
        // Answers of a destroyed lock are dropped and don't count: with two of those ahead of a
        // live one, a single call discards both and runs the third.
        if (alive.expired())
            continue;
        answer();
        return true;
    }
    return false;
}

struct SettingsGate {
    media::Gate gate;
};

void ScriptedOpening::Script::releaseSettings()
{
    // There is no gate until a ScriptedOpening has been built; before that this does nothing.
    if (gate)
        gate->gate.open();
}

ScriptedOpening::ScriptedOpening(std::shared_ptr<SessionContext> context, std::shared_ptr<Script> script,
                                 EventList events)
    : m_context(context), m_script(std::move(script)), m_events(std::move(events))
{
    // Each new opening replaces the script's gate, so releaseSettings() reaches only the latest
    // one. `holdSettings` is read here alone; setting it later holds nothing.
    m_script->gate = std::make_shared<SettingsGate>();
    if (!m_script->holdSettings)
        m_script->gate->gate.open();
}

QCoro::Task<void> ScriptedOpening::startPlayback()
{
    ++m_script->starts;
    m_events->append(QStringLiteral("startPlayback"));
    auto shared = m_context.lock();
    if (!shared)
        co_return;
    // Raised before the guard is made, so the guard belongs to this start. If another start raises
    // it from 1 to 2 during the settings wait, the first one ends at the check below without
    // opening.
    ++shared->generation;
    // The scripted open has begun at once: what the fake player then
    // reports is its file's.
    shared->openStartedAt = Clock::instance().monotonic();
    const SessionGuard guard = SessionGuard::forGeneration(shared);
    // Let go before the wait, so that this coroutine's own reference doesn't keep a closed
    // session's context alive.
    shared.reset();
    auto settings = awaitSettingsLoad();
    co_await settings;
    if (!guard.holds())
        co_return;
    auto open = openPlayback();
    co_await open;
}

QCoro::Task<void> ScriptedOpening::awaitSettingsLoad()
{
    // The local copy keeps the gate alive through the wait, even if the script gets a new one
    // meanwhile.
    auto gate = m_script->gate;
    auto waiting = gate->gate.wait(24h);
    co_await waiting;
}

QCoro::Task<void> ScriptedOpening::openPlayback()
{
    ++m_script->opens;
    auto shared = m_context.lock();
    // Logged before the key is replaced, so the event shows the key this open found: "none" on a
    // context that has no key yet.
    m_events->append(QStringLiteral("openPlayback ")
                     + (shared ? shared->openKey.value_or(QStringLiteral("none")) : QStringLiteral("gone")));
    // With `resolve` off, which is the default, an open is only counted and recorded.
    if (!shared || !shared->request() || !m_script->resolve)
        co_return;
    shared->openKey = playRequestKey(*shared->request());
    shared->reopenPending = false;
    shared->ui->showPlayerToast(QStringLiteral("正在获取真实播放地址..."), false);
    const SessionGuard guard = SessionGuard::forOpen(shared);
    const PlaySourceResolver resolver = shared->resolvePlaySource;
    const PlayRequest request = *shared->request();
    shared.reset();
    QString failure;
    try {
        auto resolving = resolveDefaultUrl(resolver, request);
        const QString url = co_await resolving;
        if (!guard.holds())
            co_return;
        auto opening = guard.context().pipeline.player->open(url, {}, true);
        co_await opening;
        if (!guard.holds())
            co_return;
        guard.context().ui->showPlayerToast(QString());
        co_return;
    } catch (const std::exception &e) {
        failure = redactedErrorText(e);
    }
    // A failed open is checked too, so an outdated one can't put its error over a newer open.
    if (!guard.holds())
        co_return;
    guard.context().ui->updatePlayerUiState({.playbackError = ErrorChange::to(failure)});
    guard.context().ui->showPlayerToast(QStringLiteral("打开源失败：") + failure, false);
}

SessionFixture::SessionFixture()
{
    // The settings store is one instance for the whole process, so values left by an earlier test
    // would carry over.
    SettingsStore::instance().resetForTest();
    logPath = data.base() + QStringLiteral("/probe.log");
}

SessionFixture::~SessionFixture()
{
    // The state goes first, so that lines logged by its tear-down are queued before the wait, and
    // the wait comes before the data folder member is destroyed.
    m_state.reset();
    PlayerLogWriter::instance().waitForWrites(5s);
}

PlayerViewState &SessionFixture::create(std::optional<PlayRequest> request)
{
    SessionDependencies deps;
    deps.ensureMediaEngine = [] {};
    deps.playerFactory = factory.get();
    // Functions capturing `this` read the fixture at each call, so later changes to those fields
    // take effect; the fixture must outlive the session.
    deps.playerLogFile = [this] { return logPath; };
    const QString cacheDir = data.base() + QStringLiteral("/cache");
    deps.prepareMediaCacheDir = [cacheDir] { return cacheDir; };
    deps.needsCompatibilityDecoding = [this] { return systemNeedsCompatibility; };
    auto wakeScript = wakeLock;
    auto list = events;
    deps.displayWakeLock = [list, wakeScript] { return std::make_unique<FakeWakeLock>(list, wakeScript); };
    deps.currentViewerSession = [this] { return viewer; };
    deps.refreshViewerSession = [this, list]() -> QCoro::Task<SessionPtr> {
        list->append(QStringLiteral("auth.get_user_info"));
        if (refreshFails)
            throw AppError(QStringLiteral("获取用户信息失败"));
        co_return refreshedViewer ? refreshedViewer : viewer;
    };
    deps.savePreferredQuality = [list](QString label) -> QCoro::Task<void> {
        list->append(QStringLiteral("save quality ") + label);
        co_return;
    };
    deps.resolvePlaySource = heldResolver(sources);
    deps.loadPreferredQuality = [this]() -> QCoro::Task<QString> { co_return preferredQuality; };
    // `heldHistory` is copied here, so setting it after create() holds no report. The event is
    // appended before the wait, which makes a held report visible at once.
    deps.reportWatchProgress = [list, held = heldHistory](QString videoId, QString line, QString part,
                                                          qint64 seconds) -> QCoro::Task<void> {
        list->append(QStringLiteral("history %1|%2|%3 %4").arg(videoId, line, part).arg(seconds));
        if (held) {
            auto answer = held->task();
            co_await answer;
        }
    };
    auto openingScript = opening;
    if (!realOpening) {
        deps.openingSequence = [openingScript, list](std::shared_ptr<SessionContext> context) {
            return std::make_unique<ScriptedOpening>(std::move(context), openingScript, list);
        };
    }
    deps.hooks = std::make_shared<RecordingHooks>(events);
    deps.danmaku = danmaku;
    deps.window = window;
    deps.fullscreenChannel = fullscreenChannel;
    PlayerViewConfig config;
    config.request = std::move(request);
    config.nextPart = nextPart;
    config.positionChanged = positionChanged;
    config.videoSizeChanged = videoSizeChanged;
    m_state = std::make_unique<PlayerViewState>(std::move(config), std::move(deps));
    return *m_state;
}

PlayerViewState &SessionFixture::start(std::optional<PlayRequest> request)
{
    PlayerViewState &state = create(std::move(request));
    state.initPlayer();
    // The video surface's part: the texture exists, so the options of an
    // open need not wait for it.
    if (const auto &controller = state.context().pipeline.videoController)
        controller->registerTexture();
    return state;
}

PlayerViewState &SessionFixture::openFirst(const PlayRequest &request)
{
    realOpening = true;
    PlayerViewState &state = start(request);
    // Releasing too early would open nothing and leave the later lookup held, so this waits for it
    // to be queued. After ten seconds without one, the state is returned unreleased.
    if (QTest::qWaitFor([this] { return sources->waiting(); }, 10000))
        sources->release();
    return state;
}

void SessionFixture::switchTo(std::optional<PlayRequest> request)
{
    PlayerViewConfig next;
    // The callbacks are taken from the fixture again, so ones changed since create() reach the
    // session here.
    next.request = std::move(request);
    next.nextPart = nextPart;
    next.positionChanged = positionChanged;
    next.videoSizeChanged = videoSizeChanged;
    m_state->updateConfiguration(std::move(next));
}

QStringList SessionFixture::logLines()
{
    // Lines pass from the session's log to the writer and then to the file, so both steps must
    // finish before reading.
    if (m_state && m_state->context().log)
        m_state->context().log->flushPlayerLog();
    PlayerLogWriter::instance().waitForWrites(5s);
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    // Cuts everything up to the first space: "0.5 open done" becomes "open done".
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out.append(line.section(QLatin1Char(' '), 1));
    return out;
}

QStringList SessionFixture::logLinesStartingWith(const QString &prefix)
{
    QStringList out;
    for (const QString &line : logLines()) {
        if (line.startsWith(prefix))
            out.append(line);
    }
    return out;
}

void SessionFixture::signIn()
{
    UserSession session;
    session.loggedIn = true;
    session.userId = QStringLiteral("u1");
    // The session asks for the viewer through a function, so signing in after create() shows at
    // its next call.
    viewer = makeSession(session);
}

bool SessionFixture::waitForLog(const QString &prefix, int count)
{
    // Runs on real time, so the wait ends even while the fixture's virtual time stands still.
    QDeadlineTimer deadline(10s);
    while (!deadline.hasExpired()) {
        // What the fake player queued by then (a file's start after its
        // load) has happened too when the line is seen.
        QCoreApplication::processEvents();
        if (logLinesStartingWith(prefix).size() >= count) {
            QCoreApplication::processEvents();
            return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

PlayRequest episode(const QString &part, qint64 startSeconds)
{
    PlayRequest r;
    r.videoId = QStringLiteral("v42");
    r.channelId = 1;
    r.line = QStringLiteral("line1");
    r.part = part;
    r.title = QStringLiteral("测试番剧");
    r.startSeconds = startSeconds;
    return r;
}

} // namespace tavik::test
