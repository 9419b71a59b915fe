#include "SessionOnStandIn.h"

#include "AwaitTask.h"
#include "SilentPlayerFactory.h"
#include "StandInJournal.h"
#include "VideoSurface.h"
#include "bridge/ServiceLibrary.h"
#include "playback/log/PlayerLog.h"
#include "playback/log/PlayerLogWriter.h"
#include "playback/media/MpvCore.h"

#include <QFile>
#include <QtTest>

namespace tavik::test {

using namespace std::chrono_literals;

namespace {
const QString kDemoAccount = QStringLiteral("demo@tavik.test");
const QString kDemoPassword = QStringLiteral("tavik-demo-2024");

SilentPlayerFactory &silentPlayers()
{
    // Sessions keep a bare pointer to this factory, so it is made once and lives until the process
    // ends.
    static SilentPlayerFactory factory;
    return factory;
}
} // namespace

// Both lambdas look up m_client when called, so they can be built before the client exists. If the
// library is not found, the constructor returns with the client still null and m_problem set; no
// request may be made then.
SessionOnStandIn::SessionOnStandIn(const QString &commandsJson)
    : catalog([this](QString c, Json p, RequestToken t) {
          return m_client->requestOverBridge(std::move(c), std::move(p), std::move(t));
      }),
      auth([this](QString c, Json p, RequestToken t) {
          return m_client->requestOverBridge(std::move(c), std::move(p), std::move(t));
      })
{
    QFile library(testBinDir() + QLatin1Char('/') + bridge::kServiceLibraryFileName);
    if (!library.exists()) {
        m_problem = QStringLiteral("the stand-in service library is not built");
        return;
    }
    m_data = std::make_unique<TempDataDir>();
    m_journal = m_work.filePath(QStringLiteral("journal.jsonl"));
    // The variables belong to the whole process, so a scenario left from outside or from an
    // earlier test is cleared first.
    qunsetenv("TAVIK_DEVSERVICE_SCENARIO");
    // The text goes in unchanged as the value of "commands" and must be valid JSON itself. The
    // file closes at the end of this block, before the client is made.
    if (!commandsJson.isEmpty()) {
        const QString scenario = m_work.filePath(QStringLiteral("scenario.json"));
        QFile file(scenario);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("{\"commands\": %1}").arg(commandsJson).toUtf8());
        qputenv("TAVIK_DEVSERVICE_SCENARIO", scenario.toUtf8());
    }
    qputenv("TAVIK_DEVSERVICE_JOURNAL", m_journal.toUtf8());
    BridgeOptions options;
    options.library.directory = testBinDir();
    m_client = std::make_unique<BridgeClient>(options);
    m_window.resize(960, 540);
    m_surface = new VideoSurface(m_window.contentItem());
    m_surface->setSize(QSizeF(960, 540));
    m_window.show();
    if (!QTest::qWaitForWindowExposed(&m_window))
        m_problem = QStringLiteral("the window was not shown");
}

// The session goes first because its callbacks still reach the catalog and, through it, the
// client.
SessionOnStandIn::~SessionOnStandIn()
{
    stop();
    m_client.reset();
    qunsetenv("TAVIK_DEVSERVICE_JOURNAL");
    qunsetenv("TAVIK_DEVSERVICE_SCENARIO");
}

// False means either a thrown failure, which sets m_problem, or an answer without a logged-in
// viewer, which does not.
bool SessionOnStandIn::signIn()
{
    try {
        m_viewer = awaitTask(auth.submitPasswordLogin(kDemoAccount, kDemoPassword, false));
    } catch (const std::exception &e) {
        m_problem = QStringLiteral("sign-in failed: ") + QString::fromUtf8(e.what());
        return false;
    }
    return m_viewer && m_viewer->loggedIn;
}

// Any earlier session is stopped first, so the returned reference holds only until the next start
// or stop. A resolver set in m_resolver takes the place of the catalog's.
PlayerViewState &SessionOnStandIn::start(const std::optional<PlayRequest> &request, std::function<void()> nextPart)
{
    stop();
    SessionDependencies deps;
    deps.playerFactory = &silentPlayers();
    // Read at each call, so a sign-in after the start is seen too.
    deps.currentViewerSession = [this] { return m_viewer; };
    deps.resolvePlaySource = m_resolver ? m_resolver : PlaySourceResolver([this](PlayRequest r, RequestToken token) {
        return catalog.resolvePlay(r.videoId, r.part, r.line, std::move(token));
    });
    deps.reportWatchProgress = [this](QString videoId, QString line, QString part, qint64 seconds) {
        return catalog.reportWatchProgress(videoId, line, part, seconds);
    };
    // Kept for switchTo, which has to hand the same callback to every new configuration.
    m_nextPart = std::move(nextPart);
    PlayerViewConfig config;
    config.request = request;
    config.nextPart = m_nextPart;
    m_state = std::make_unique<PlayerViewState>(std::move(config), std::move(deps));
    m_state->initPlayer();
    m_surface->setController(m_state->context().pipeline.videoController.get());
    // The surface follows a rebuilt pipeline, as the player's view does.
    QObject::connect(m_state.get(), &PlayerViewState::pipelineChanged, m_surface, [this] {
        m_surface->setController(m_state->context().pipeline.videoController.get());
    });
    return *m_state;
}

// Needs a started session; the state and its pipeline stay, only the configuration changes.
void SessionOnStandIn::switchTo(const PlayRequest &request)
{
    PlayerViewConfig config;
    config.request = request;
    config.nextPart = m_nextPart;
    m_state->updateConfiguration(std::move(config));
}

void SessionOnStandIn::stop()
{
    if (!m_state)
        return;
    // The surface holds a bare pointer to the pipeline's controller, so it lets go before the
    // state is destroyed.
    m_surface->setController(nullptr);
    m_state.reset();
    // Runs the event loop briefly so that queued clean-up is handled, before waiting up to 10 s
    // for players still being destroyed.
    QTest::qWait(50);
    media::MpvCore::waitForPendingDestroys(10s);
}

QList<SessionOnStandIn::Received> SessionOnStandIn::received() const
{
    QList<Received> out;
    for (const Json &line : readStandInJournal(m_journal)) {
        if (!line.is_object() || !line.contains("command"))
            continue;
        // The request is JSON text inside a JSON string, hence the second parse:
        // "{\"payload\":{\"a\":1}}" yields {"a":1}. Parsing does not throw here; missing or broken
        // text gives an empty payload and the entry still counts.
        const Json envelope = Json::parse(line.value("request", std::string()), nullptr, false);
        out.append({QString::fromStdString(line["command"].get<std::string>()),
                    QString::fromStdString(line.value("thread", std::string())),
                    envelope.is_object() ? envelope.value("payload", Json::object()) : Json::object()});
    }
    return out;
}

// Flushes the log and waits for the writer before reading, so lines just logged are included.
// Without a session the file name is empty, the open fails and the list is empty.
QStringList SessionOnStandIn::logLines()
{
    if (m_state && m_state->context().log)
        m_state->context().log->flushPlayerLog();
    PlayerLogWriter::instance().waitForWrites(5s);
    QFile file(m_state ? m_state->context().log->file() : QString());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    // Drops everything up to the first space, so "12 PLAY a" becomes "PLAY a".
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out.append(line.section(QLatin1Char(' '), 1));
    return out;
}

// Only the part varies, so two calls with different parts give two episodes of the same title on
// the same line.
PlayRequest demoEpisode(const QString &part)
{
    PlayRequest r;
    r.videoId = QStringLiteral("1001");
    r.channelId = 1;
    r.line = QStringLiteral("tavik");
    r.part = part;
    r.title = QStringLiteral("星海旅人");
    return r;
}

} // namespace tavik::test
