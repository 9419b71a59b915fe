/*
 * Sends commands to a pool of workers and turns their replies into awaitable results. A request
 * waits for the pool to start, gets an id and an entry in m_pending, and is then sent to the
 * worker chosen by its command. Reply, timeout and cancellation each look the entry up by that id
 * and remove it before settling it, so the first to arrive decides the outcome and the others find
 * nothing.
 */
#include "bridge/BridgeClient.h"

#include "bridge/BridgeProtocol.h"
#include "bridge/BridgeWorker.h"
#include "models/ErrorText.h"
#include "models/JsonReaders.h"
#include "platform/Paths.h"

#include <QCoreApplication>

namespace tavik {

using namespace bridge;

// With three workers, video.play goes to 1, the "danmaku." commands to 2 and the rest to 0. The
// modulo keeps the index valid in smaller pools: with two workers 2 % 2 gives 0, so "danmaku."
// shares the first worker. The prefix includes the dot and must come first, so video.danmaku also
// goes to 0.
int pickWorker(const QString &command, int workerCount)
{
    if (workerCount <= 0)
        return 0;
    if (command == QLatin1String("video.play"))
        return 1 % workerCount;
    if (command.startsWith(QLatin1String("danmaku.")))
        return 2 % workerCount;
    return 0;
}

bool isDroppableCommand(const QString &command)
{
    // Named one by one: a command missing here is always sent, which is the
    // safe side for anything that changes the viewer's data.
    static const QStringList reads{
        QStringLiteral("catalog.get_banners"),       QStringLiteral("catalog.get_video_list"),
        QStringLiteral("catalog.get_channel_detail"), QStringLiteral("catalog.get_channels"),
        QStringLiteral("catalog.search_video"),      QStringLiteral("catalog.get_video_detail"),
        QStringLiteral("catalog.get_remote_history"), QStringLiteral("video.play"),
        QStringLiteral("video.danmaku"),             QStringLiteral("danmaku.search_external"),
        QStringLiteral("danmaku.get_external_episodes"), QStringLiteral("danmaku.get_external_comments"),
        QStringLiteral("app.get_affiche"),           QStringLiteral("app.get_update"),
        QStringLiteral("app.get_host_config"),
    };
    return reads.contains(command);
}

AppError replyToError(const WorkerFailure &failure, const QString &command)
{
    // A blank message is replaced by the general one, and the detail always names the command: "no
    // route" for app.get_update becomes "app.get_update: no route", a blank detail just
    // "app.get_update".
    const QString message = trimText(failure.message);
    const QString detail = failure.detail ? trimText(*failure.detail) : QString();
    return AppError(message.isEmpty() ? kBridgeRequestFailedMessage : message,
                    detail.isEmpty() ? command : command + QStringLiteral(": ") + detail);
}

QString serviceClientVersion()
{
    // Drops the build suffix, so "1.4.2+7" is reported as "1.4.2"; an empty version becomes
    // "0.0.0".
    QString version = platform::applicationVersion().section(u'+', 0, 0);
    version = trimText(std::move(version));
    return version.isEmpty() ? QStringLiteral("0.0.0") : version;
}

BridgeClient::BridgeClient(BridgeOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    // Creates the shared context object now if it does not exist yet, since a QObject belongs to
    // the thread that creates it.
    portContext();
}

BridgeClient::~BridgeClient()
{
    // Holding the start here keeps it alive through shutdownPool, so that callers still waiting
    // for the pool can be failed at the end.
    const std::shared_ptr<PoolStart> start = m_poolStart;
    shutdownPool();
    failAllPending(AppError(bridge::kWorkerExitedMessage));
    if (start)
        start->reject(std::make_exception_ptr(AppError(bridge::kPoolRebuiltMessage)));
}

BridgeClient &BridgeClient::instance()
{
    static BridgeClient *client = new BridgeClient();
    return *client;
}

QObject *BridgeClient::portContext()
{
    static QObject *context = new QObject();
    return context;
}

std::chrono::milliseconds BridgeClient::timeoutFor(const QString &command) const
{
    return command == QLatin1String("video.play") ? m_options.playTimeout : m_options.commandTimeout;
}

QCoro::Task<BridgeReply> BridgeClient::requestOverBridge(QString command, nlohmann::ordered_json payload,
                                                         RequestToken token)
{
    // A command outside the droppable list swaps the caller's token for a default one, so the
    // caller's cancellation no longer reaches it at any later step.
    if (!isDroppableCommand(command))
        token = {};
    if (token.isCancelled())
        throw RequestDropped(command);
    const std::shared_ptr<PoolStart> start = poolStartShared();
    auto waitTask = start->wait();
    const std::vector<RequestPort> &ports = co_await waitTask;
    // Given up while the pool was starting.
    if (token.isCancelled())
        throw RequestDropped(command);

    const int index = pickWorker(command, int(ports.size()));
    // The id is what timer, cancel callback and reply carry instead of a pointer to the entry,
    // which may be gone by the time they run.
    const std::int64_t id = ++m_lastRequestId;
    auto reply = std::make_shared<ReplyCompletion>();

    PendingRequest pending;
    pending.id = id;
    pending.command = command;
    pending.workerIndex = index;
    pending.reply = reply;
    // Timer callbacks only queue their work, so that nothing is torn down
    // while the timer that fired is still on the stack.
    pending.timer = Scheduler::instance().schedule(timeoutFor(command), [self = QPointer(this), id] {
        if (self)
            QMetaObject::invokeMethod(
                self, [self, id] { self->timeoutRequest(id); }, Qt::QueuedConnection);
    });
    // Given up while it still waits for its worker, it settles as dropped at
    // once and the worker skips it; one the service has already runs on.
    QueueClaim claim;
    // The claim is shared with the worker's queue. The exchange succeeds only while it still reads
    // Waiting, so a cancellation that comes after that state has changed leaves the entry in place
    // for its reply or timeout.
    if (token.canBeCancelled()) {
        claim = std::make_shared<std::atomic<QueuedRequest>>(QueuedRequest::Waiting);
        pending.cancelled = token.onCancel([self = QPointer(this), id, claim] {
            if (auto waiting = QueuedRequest::Waiting;
                self && claim->compare_exchange_strong(waiting, QueuedRequest::GivenUp))
                QMetaObject::invokeMethod(
                    self, [self, id] { self->dropRequest(id); }, Qt::QueuedConnection);
        });
    }
    // The entry must be stored before the message is sent, so that the reply finds it. The local
    // reply pointer stays behind for the await, because the entry is removed before it is settled.
    m_pending.emplace(id, std::move(pending));

    // A worker that has already ended drops it; the request then ends by its
    // timeout or with the other open requests.
    ports[std::size_t(index)].send(WorkerRequestMessage{id, std::move(command), std::move(payload), std::move(claim)});
    auto waitTask2 = reply->wait();
    co_return co_await waitTask2;
}

QCoro::Task<std::vector<RequestPort>> BridgeClient::ensureWorkerPool()
{
    const std::shared_ptr<PoolStart> start = poolStartShared();
    auto waitTask = start->wait();
    co_return co_await waitTask;
}

void BridgeClient::dispatchReply(WorkerReplyMessage message)
{
    std::optional<PendingRequest> pending = takePending(message.id);
    if (!pending)
        return; // timed out, dropped or failed before
    if (message.ok)
        pending->reply->resolve(std::move(message.result));
    else
        pending->reply->reject(std::make_exception_ptr(replyToError(message.failure, pending->command)));
}

// Hands the entry over to the one caller that will settle it. Erasing it makes every later lookup
// of the id return nothing, and resetting the timer ends the timeout of a request that is already
// decided.
std::optional<BridgeClient::PendingRequest> BridgeClient::takePending(std::int64_t id)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return std::nullopt;
    PendingRequest pending = std::move(it->second);
    m_pending.erase(it);
    pending.timer.reset();
    return pending;
}

void BridgeClient::timeoutRequest(std::int64_t id)
{
    std::optional<PendingRequest> pending = takePending(id);
    if (!pending)
        return;
    // Read from the same timeoutFor that set the timer, then cut to whole seconds: a limit of 1500
    // ms would be shown as 1.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeoutFor(pending->command)).count();
    pending->reply->reject(std::make_exception_ptr(
        AppError(QStringLiteral("Rust bridge 请求超时"),
                 pending->command + QStringLiteral(" 超过 ") + QString::number(seconds) + QStringLiteral("s 未响应"))));
}

void BridgeClient::dropRequest(std::int64_t id)
{
    // Gone already when its reply or its timeout came first.
    if (std::optional<PendingRequest> pending = takePending(id))
        pending->reply->reject(std::make_exception_ptr(RequestDropped(pending->command)));
}

void BridgeClient::failAllPending(const AppError &error)
{
    // The map is emptied before any reply is rejected. Should a rejected caller send a new request
    // at once, that one enters the fresh map and neither disturbs this loop nor fails with the old
    // ones.
    std::map<std::int64_t, PendingRequest> taken = std::exchange(m_pending, {});
    for (auto &[id, pending] : taken) {
        pending.timer.reset();
        pending.reply->reject(std::make_exception_ptr(error));
    }
}

QCoro::Task<BridgeReply> sendCommand(QString command, nlohmann::ordered_json payload, RequestToken token)
{
    auto requestOverBridgeTask =
        BridgeClient::instance().requestOverBridge(std::move(command), std::move(payload), std::move(token));
    co_return co_await requestOverBridgeTask;
}

QCoro::Task<> warmUpBridge()
{
    // Warming up is optional, so a failed start ends here and does not reach the caller.
    try {
        auto ensureWorkerPoolTask = BridgeClient::instance().ensureWorkerPool();
        co_await ensureWorkerPoolTask;
    } catch (...) {
        // The next command starts a new pool.
    }
}

} // namespace tavik
