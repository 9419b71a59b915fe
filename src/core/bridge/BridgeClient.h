#pragma once

#include "bridge/BridgeMessages.h"
#include "bridge/Completion.h"
#include "bridge/RequestToken.h"
#include "bridge/ServiceLibrary.h"
#include "error/AppError.h"
#include "time/Clock.h"

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavik {

namespace bridge {
class BridgeWorker;
}

// What a command hands back: the reply's data (null when it had none), or
// the ready comment list of "video.danmaku" (type "get") and
// "danmaku.get_external_comments".
using BridgeReply = DanmakuReplyData;

struct BridgeOptions {
    bridge::ServiceLibrarySource library;
    std::chrono::milliseconds playTimeout{32'000};    // "video.play"
    std::chrono::milliseconds commandTimeout{25'000}; // every other command
    std::chrono::milliseconds readyTimeout{25'000};   // a worker's start
    // The application version handed to the service; empty: the program's own.
    std::function<QString()> version;
};

// The process's client of the native service: a pool of three workers,
// started on demand and again after it broke, request numbering, routing,
// the open requests with their timeouts, and reply dispatch. Main thread
// only; it never blocks.
class BridgeClient final : public QObject {
    Q_OBJECT
public:
    static constexpr int kWorkerCount = 3;

    explicit BridgeClient(BridgeOptions options = {}, QObject *parent = nullptr);
    ~BridgeClient() override;

    // Made on first use, never destroyed.
    static BridgeClient &instance();

    // The reply's data, or AppError (or the failure of the pool start). A
    // read whose token is cancelled before the service sees it ends with
    // RequestDropped instead; commands that change something are always sent.
    QCoro::Task<BridgeReply> requestOverBridge(QString command, nlohmann::ordered_json payload,
                                               RequestToken token = {});

    // The request ports of the running pool, starting it when none runs; all
    // callers share one start.
    QCoro::Task<std::vector<bridge::RequestPort>> ensureWorkerPool();

    // Inspection.
    std::optional<std::int64_t> serviceHandle() const { return m_serviceHandle; }
    std::int64_t lastRequestId() const { return m_lastRequestId; }
    std::int64_t poolGeneration() const { return m_poolGeneration; }
    int pendingCount() const { return int(m_pending.size()); }
    bool isPoolRunning() const { return m_poolStart && m_poolStart->isSettled(); }

    // For tests: ends worker `index` of the current pool as if it had quit,
    // or makes a failure escape it. False when there is no such worker.
    bool quitWorkerForTesting(int index);
    bool failWorkerForTesting(int index, const QString &failure);

private:
    using PoolStart = bridge::SharedCompletion<std::vector<bridge::RequestPort>>;
    using ReplyCompletion = bridge::Completion<BridgeReply>;

    struct PendingRequest {
        std::int64_t id = 0;
        QString command;
        int workerIndex = 0;
        std::shared_ptr<ReplyCompletion> reply;
        std::unique_ptr<TimerHandle> timer;
        RequestToken::Subscription cancelled;
    };

    // The receiver of every port the client opens; it lives for the process
    // so that a worker can always post, even to a client that is gone.
    static QObject *portContext();
    std::shared_ptr<PoolStart> poolStartShared();
    QCoro::Task<> startWorkerPool(std::shared_ptr<PoolStart> start);
    QCoro::Task<bridge::WorkerReady> spawnWorker(int index, QString version, bridge::ReplyPort responsePort,
                                                 std::optional<std::int64_t> serviceAddress);
    void shutdownPool();
    void dispatchReply(bridge::WorkerReplyMessage reply);
    // The open request of `id`, out of `pending` and with its timer stopped; none when it has ended.
    std::optional<PendingRequest> takePending(std::int64_t id);
    void timeoutRequest(std::int64_t id);
    void dropRequest(std::int64_t id);
    void failAllPending(const AppError &error);
    void onWorkerExit(std::int64_t generation);
    void onWorkerError(std::int64_t generation, const bridge::WorkerErrorMessage &error);
    std::chrono::milliseconds timeoutFor(const QString &command) const;
    bridge::BridgeWorker *currentWorker(int index) const;

    BridgeOptions m_options;
    std::shared_ptr<PoolStart> m_poolStart;
    std::optional<bridge::ReplyPort> m_responsePort;
    std::vector<std::function<void()>> m_workerPorts; // closers of each worker's error and exit port
    std::vector<QPointer<bridge::BridgeWorker>> m_workers;
    std::int64_t m_lastRequestId = 0;
    std::map<std::int64_t, PendingRequest> m_pending; // ids only grow: key order is insertion order
    std::int64_t m_poolGeneration = 0;
    std::optional<std::int64_t> m_serviceHandle;
};

// The one way into the native service.
QCoro::Task<BridgeReply> sendCommand(QString command, nlohmann::ordered_json payload, RequestToken token = {});

// The reads a caller may give up on: nothing of the service changes when
// one of them is never sent.
bool isDroppableCommand(const QString &command);

// Starts the process's worker pool and waits for it; never fails.
QCoro::Task<> warmUpBridge();

// "video.play" -> worker 1, "danmaku.*" -> worker 2, everything else -> 0
// (modulo the number of workers).
int pickWorker(const QString &command, int workerCount);

// The AppError of a failed reply; its detail always begins with the command.
AppError replyToError(const bridge::WorkerFailure &failure, const QString &command);

// The version the program gives the service: its own version up to the
// first "+", trimmed; "0.0.0" when empty.
QString serviceClientVersion();

} // namespace tavik
