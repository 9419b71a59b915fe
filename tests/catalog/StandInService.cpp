#include "StandInService.h"

#include "StandInJournal.h"

#include "bridge/BridgeWorker.h"
#include "bridge/ServiceLibrary.h"
#include "models/JsonReaders.h"

#include <QFile>
#include <QTest>

namespace tavik::test {


bool StandInService::isBuilt()
{
    return QFile::exists(testBinDir() + QLatin1Char('/') + bridge::kServiceLibraryFileName);
}

StandInService::StandInService(const QString &commandsJson)
{
    const QString scenario = m_dir.filePath(QStringLiteral("scenario.json"));
    QFile file(scenario);
    file.open(QIODevice::WriteOnly);
    // The text goes in unescaped and must be valid JSON itself; "{}" gives {"commands": {}}.
    file.write(QStringLiteral("{\"commands\": %1}").arg(commandsJson).toUtf8());
    file.close();
    m_journal = m_dir.filePath(QStringLiteral("journal.jsonl"));
    // Set before the client is built, so both paths are in place whenever the library starts.
    qputenv("TAVIK_DEVSERVICE_SCENARIO", scenario.toUtf8());
    qputenv("TAVIK_DEVSERVICE_JOURNAL", m_journal.toUtf8());
    BridgeOptions options;
    options.library.directory = testBinDir();
    m_client = std::make_unique<BridgeClient>(options);
    BridgeClient *client = m_client.get();
    // The lambda holds a bare pointer, so no service may call it after m_client is gone.
    const CommandTransport transport = [client](QString command, Json payload, RequestToken token) {
        return client->requestOverBridge(std::move(command), std::move(payload), std::move(token));
    };
    m_catalog = std::make_unique<CatalogService>(transport);
    m_auth = std::make_unique<AuthService>(transport);
    m_app = std::make_unique<AppService>(transport);
}

StandInService::~StandInService()
{
    // Services go first because their transport points into the client. m_dir is a member, so its
    // files outlast the wait below.
    m_auth.reset();
    m_app.reset();
    m_catalog.reset();
    m_client.reset();
    // The pool's threads end on their own once stopped; a test process that
    // exits while one is still inside the service library's start crashes
    // in the library's static tear-down.
    if (!QTest::qWaitFor([] { return bridge::BridgeWorker::liveCount() == 0; }, 10000))
        qWarning("StandInService: a worker thread of the service library is still running");
    qunsetenv("TAVIK_DEVSERVICE_SCENARIO");
    qunsetenv("TAVIK_DEVSERVICE_JOURNAL");
}

int StandInService::requests(const QString &command) const
{
    int count = 0;
    for (const Json &line : readStandInJournal<Json>(m_journal)) {
        if (line.is_object() && line.value("command", std::string()) == command.toStdString())
            ++count;
    }
    return count;
}

QStringList StandInService::journal() const
{
    QStringList lines;
    for (const auto &[at, line] : timedJournal())
        lines << line;
    return lines;
}

QList<std::pair<qint64, QString>> StandInService::timedJournal() const
{
    QList<std::pair<qint64, QString>> lines;
    for (const Json &line : readStandInJournal<Json>(m_journal)) {
        if (!line.is_object() || !line.contains("command"))
            continue;
        // With exceptions off, unreadable text gives a discarded value instead of throwing; the
        // line then ends in the blank with no payload.
        const Json envelope = Json::parse(line.value("request", std::string()), nullptr, false);
        const std::string payload = envelope.is_object() && envelope.contains("payload") ? envelope["payload"].dump() : "";
        lines.append({line.value("t_ms", qint64(0)),
                      QString::fromStdString(line.value("command", std::string()) + ' ' + payload)});
    }
    return lines;
}

int StandInService::pictureHits(const QString &prefix) const
{
    int count = 0;
    const std::string wanted = "GET " + prefix.toStdString();
    for (const Json &line : readStandInJournal<Json>(m_journal)) {
        // rfind from position 0 matches only at the start. The prefix "/img/poster/1" therefore
        // counts "/img/poster/12.jpg" too.
        if (line.is_object() && line.value("http", std::string()).rfind(wanted, 0) == 0)
            ++count;
    }
    return count;
}

} // namespace tavik::test
