/*
 * Answers JSON command requests with compact JSON replies, from a script or from the command
 * handlers. create() brings up the media server, catalog and update server, then attaches the
 * scenario and journal if environment variables name them. handle() journals the request, checks
 * its envelope and takes a scripted step if one is queued; otherwise dispatch() runs the handler
 * from the shared table and turns its exceptions into error replies. Stateful handlers run under
 * the state mutex, the others without it.
 */
#include "Service.h"

#include "Commands.h"
#include "Envelope.h"
#include "Journal.h"
#include "MediaServer.h"
#include "Scenario.h"
#include "UpdateServer.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace devservice {

namespace {

// Unset and empty variables look the same to callers, and both mean the default or feature off.
std::string envText(const char *name)
{
    const char *v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Needs the running server: the port is picked at bind time and the token is random, so catalog
// and scenario texts name them as "${HTTP_BASE}" or "${MEDIA_TOKEN}".
Placeholders placeholdersOf(const MediaServer &media)
{
    return {{"HTTP_BASE", media.base()}, {"HTTP_BASE_HTTPS", "https://127.0.0.1:" + std::to_string(media.port())},
        {"MEDIA_REFERER", MediaServer::kReferer}, {"MEDIA_TOKEN", media.token()}};
}

} // namespace

// Built on the first call, which the language makes safe between threads, and constant afterwards,
// so dispatch() searches it without a lock.
const CommandTable &commandTable()
{
    static const CommandTable table = [] {
        CommandTable t;
        addAppCommands(t);
        addAuthCommands(t);
        addCatalogCommands(t);
        addVideoCommands(t);
        addUserCommands(t);
        addDanmakuCommands(t);
        return t;
    }();
    return table;
}

std::string okReply(const Json &data)
{
    // A discarded value stands for "no data" and leaves the member out; a JSON null would be sent
    // as "data":null.
    if (data.is_discarded())
        return R"({"ok":true})";
    Json reply = Json::object();
    reply["ok"] = true;
    reply["data"] = data;
    return dumpCompact(reply);
}

std::string errorReply(const std::string &message, const std::string &detail)
{
    Json error{{"message", message}};
    if (!detail.empty())
        error["detail"] = detail;
    return dumpCompact(Json{{"ok", false}, {"error", std::move(error)}});
}

// m_state is built from the member because the parameter is empty after the move. This relies on
// m_catalog being declared before m_state, as members are initialised in declaration order.
Service::Service(std::shared_ptr<const Catalog> catalog, MediaServer &media)
    : m_catalog(std::move(catalog)), m_media(media), m_state(*m_catalog)
{
}

Service::~Service() = default;

std::unique_ptr<Service> Service::create(const std::string &clientName, const std::string &appVersion)
{
    MediaServer &media = MediaServer::instance();
    const Placeholders placeholders = placeholdersOf(media);
    std::string catalogDir = envText("TAVIK_DEVSERVICE_CATALOG");
    if (catalogDir.empty())
        catalogDir = libraryDirectory() + "/devservice-catalog";
    std::unique_ptr<Service> service(new Service(Catalog::get(catalogDir, media.mediaDir(), placeholders), media));
    // Started with the media server, so that both are up before the program's
    // first page and a test sees the same threads throughout.
    UpdateServer::instance(service->m_catalog->app.value("update_release", Json::object()));
    service->m_clientName = clientName;
    service->m_appVersion = appVersion;
    // A named scenario that cannot be read or is malformed makes create() throw, so the service
    // does not start without its script.
    if (const std::string path = envText("TAVIK_DEVSERVICE_SCENARIO"); !path.empty())
        service->m_scenario = Scenario::load(path, placeholders);
    if (const std::string path = envText("TAVIK_DEVSERVICE_JOURNAL"); !path.empty()) {
        service->m_journal = Journal::open(path);
        if (!service->m_journal)
            throw std::runtime_error("cannot open the journal " + path);
        // The media server is shared by the process, so its HTTP lines go to the journal set last.
        media.setJournal(service->m_journal);
    }
    return service;
}

// Returns no value only for a NullReply step. A Throw step's exception leaves this method, because
// it is raised outside the try block in dispatch().
std::optional<std::string> Service::handle(const char *request)
{
    const int64_t receivedMs = nowMs();
    const EnvelopeCheck check = checkEnvelope(request, kProtocolVersion);
    if (m_journal) {
        // Written before the envelope is judged and before any scripted delay, so malformed
        // requests are recorded too; a null request appears as an empty text.
        m_journal->write(Json{{"t_ms", receivedMs}, {"thread", currentThreadName()}, {"command", check.command},
            {"request", request ? std::string(request) : std::string()}, {"tid", currentThreadId()}});
    }
    if (!check.envelope)
        return errorReply("请求格式非法", check.problem);
    const Envelope &envelope = *check.envelope;

    if (m_scenario) {
        if (auto step = m_scenario->next(envelope.command)) {
            // Blocks only the calling thread: next() has already released its mutex, so other
            // requests go on.
            if (step->delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(step->delayMs));
            switch (step->kind) {
            case ScenarioStep::Kind::Data:
                return okReply(step->value);
            case ScenarioStep::Kind::Error:
                // The scripted error is sent as it stands, whatever its shape, unlike
                // errorReply(), which builds message and detail.
                return dumpCompact(Json{{"ok", false}, {"error", step->value}});
            case ScenarioStep::Kind::Reply:
                return dumpCompact(step->value);
            case ScenarioStep::Kind::Raw:
                return step->raw;
            case ScenarioStep::Kind::NullReply:
                return std::nullopt;
            case ScenarioStep::Kind::Throw:
                throw std::runtime_error(step->raw);
            case ScenarioStep::Kind::Catalogue:
                // The step is used up but sets no reply, so the request goes on to its handler
                // after the delay.
                break;
            }
        }
    }
    return dispatch(envelope.command, envelope.payload);
}

std::string Service::dispatch(const std::string &command, const Json &payload)
{
    const auto &table = commandTable();
    const auto it = table.find(command);
    if (it == table.end())
        return errorReply("未知命令", "unknown command: " + command);
    try {
        const Payload p(command, payload);
        CommandContext ctx{*m_catalog, m_state, m_media, command};
        // Runs without the lock and possibly beside other handlers, so a command that changes
        // m_state must be marked stateful in the table.
        if (!it->second.stateful)
            return okReply(it->second.handler(ctx, p));
        std::lock_guard lock(m_stateMutex);
        return okReply(it->second.handler(ctx, p));
    } catch (const CommandError &e) {
        // CommandError is itself a std::exception, so its handler has to come first; otherwise
        // refusals would be reported as internal errors.
        return errorReply(e.message(), e.detail());
    } catch (const std::exception &e) {
        return errorReply("服务内部错误", command + ": " + e.what());
    }
}

} // namespace devservice
