// The worker pool of BridgeClient: start, restart and shutdown.
#include "bridge/BridgeClient.h"

#include "bridge/BridgeProtocol.h"
#include "bridge/BridgeWorker.h"

namespace tavik {

using namespace bridge;

namespace {

AppError poolRebuilt() { return AppError(bridge::kPoolRebuiltMessage); }

} // namespace

// The start is stored before it runs, because startWorkerPool runs at once up to its first wait
// and later compares m_poolStart with its own start. Callers that arrive while the workers are
// still starting get the same object, and so do callers after it has settled, until shutdownPool
// clears it.
std::shared_ptr<BridgeClient::PoolStart> BridgeClient::poolStartShared()
{
    if (m_poolStart)
        return m_poolStart;
    auto start = std::make_shared<PoolStart>();
    m_poolStart = start;
    startWorkerPool(start); // runs on by itself; its outcome settles `start`
    return start;
}

QCoro::Task<> BridgeClient::startWorkerPool(std::shared_ptr<PoolStart> start)
{
    // Turns null when the client is destroyed during a wait. After each co_await it has to be
    // checked before any member is touched; `start` is held by this coroutine and can be settled
    // either way.
    QPointer<BridgeClient> self(this);
    std::exception_ptr failure;
    std::vector<RequestPort> ports;
    try {
        const ReplyPort responsePort = ReplyPort::open(portContext(), [self](WorkerReplyMessage reply) {
            if (self)
                self->dispatchReply(std::move(reply));
        });
        m_responsePort = responsePort;
        const QString version = m_options.version ? m_options.version() : serviceClientVersion();

        // Worker 0 starts alone, because without a known handle it creates the service object
        // whose address the other two attach to. After a restart m_serviceHandle is still set, so
        // worker 0 attaches as well.
        auto spawnWorkerTask = spawnWorker(0, version, responsePort, m_serviceHandle);
        const WorkerReady first = co_await spawnWorkerTask;
        if (!self)
            throw poolRebuilt();
        // Both tasks begin running when they are made, so workers 1 and 2 start side by side, and
        // the waits below only collect their results.
        QCoro::Task<WorkerReady> second = spawnWorker(1, version, responsePort, first.serviceAddress);
        QCoro::Task<WorkerReady> third = spawnWorker(2, version, responsePort, first.serviceAddress);
        // Both have to finish starting before the pool counts as started or
        // failed; the first failure is the one passed on.
        std::optional<WorkerReady> secondReady, thirdReady;
        try {
            secondReady = co_await std::move(second);
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            thirdReady = co_await std::move(third);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        if (!failure)
            ports = {first.requestPort, secondReady->requestPort, thirdReady->requestPort};
    } catch (...) {
        failure = std::current_exception();
    }

    if (!self) {
        start->reject(std::make_exception_ptr(poolRebuilt()));
        co_return;
    }
    // The pool is taken down before the waiters hear of the failure, so a caller that tries again
    // at once gets a new start instead of this failed one.
    if (failure) {
        // Only while this start is still the current one: a pool that was
        // shut down meanwhile may already have been replaced by a new one.
        if (m_poolStart == start)
            shutdownPool();
        start->reject(failure);
        co_return;
    }
    start->resolve(std::move(ports));
}

QCoro::Task<WorkerReady> BridgeClient::spawnWorker(int index, QString version, ReplyPort responsePort,
                                                   std::optional<std::int64_t> serviceAddress)
{
    QPointer<BridgeClient> self(this);
    // Marks the callbacks below with the pool they belong to. shutdownPool raises the member, so a
    // message from a worker of an earlier pool no longer matches and is ignored.
    const std::int64_t generation = m_poolGeneration;

    const ErrorPort errorPort = ErrorPort::open(portContext(), [self, generation](WorkerErrorMessage error) {
        if (self)
            self->onWorkerError(generation, error);
    });
    const ExitPort exitPort = ExitPort::open(portContext(), [self, generation](WorkerExitMessage) {
        if (self)
            self->onWorkerExit(generation);
    });
    m_workerPorts.push_back([errorPort] { errorPort.close(); });
    m_workerPorts.push_back([exitPort] { exitPort.close(); });

    // Settled either by the worker's message or by the timeout. The timeout passes a plain text,
    // which the code below treats like the text of a failed start.
    auto ready = std::make_shared<Completion<WorkerReadyMessage>>();
    const ReadyPort readyPort = ReadyPort::open(portContext(), [ready](WorkerReadyMessage message) {
        ready->resolve(std::move(message));
    });

    WorkerStartMessage startMessage{readyPort, responsePort, versionTextOrDefault(version), serviceAddress};
    QPointer<BridgeWorker> worker =
        new BridgeWorker(index, std::move(startMessage), m_options.library, errorPort, exitPort);
    // The thread object goes once the thread has ended, never before.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    // Listed before the wait, so that shutdownPool can also stop a worker that is still starting.
    m_workers.push_back(worker);

    const QString timeoutText = QStringLiteral("worker %1 ready 等待超时").arg(index);
    // The timeout is settled through a queued call, not inside the timer's own callback, because
    // the resumed coroutine resets this very timer.
    std::unique_ptr<TimerHandle> timer =
        Scheduler::instance().schedule(m_options.readyTimeout, [ready, timeoutText] {
            QMetaObject::invokeMethod(
                portContext(), [ready, timeoutText] { ready->resolve(timeoutText); }, Qt::QueuedConnection);
        });

    auto waitTask = ready->wait();
    WorkerReadyMessage message = co_await waitTask;
    readyPort.close();
    // The client is gone, so only locals may be used from here on; the worker is stopped through
    // its own pointer.
    if (!self) {
        if (worker)
            worker->stop();
        throw poolRebuilt();
    }
    timer.reset();

    const bool current = m_poolGeneration == generation;
    if (auto *readyWorker = std::get_if<WorkerReady>(&message)) {
        // Kept even when this pool is already outdated: the service object exists, and the next
        // pool has to attach to it rather than create another.
        if (!m_serviceHandle)
            m_serviceHandle = readyWorker->serviceAddress;
        if (!current) {
            if (worker)
                worker->stop();
            throw poolRebuilt();
        }
        co_return std::move(*readyWorker);
    }
    if (!current) {
        if (worker)
            worker->stop();
        throw poolRebuilt();
    }
    // The worker is not stopped here, even after a timeout. The failure reaches startWorkerPool,
    // which shuts down the whole pool, this worker included.
    throw AppError(QStringLiteral("Rust bridge worker 初始化失败"), std::get<QString>(message));
}

// Leaves the open requests and m_serviceHandle alone: failing the requests is up to the caller,
// and the handle is needed by the next pool.
void BridgeClient::shutdownPool()
{
    // Raised before the workers are stopped, so that the exits they then report count as old. With
    // generation 4, the pool becomes 5 and exits marked 4 are dropped.
    ++m_poolGeneration;
    // Every worker of the pool goes, also when only one of them ended: none
    // is left running without a pool.
    for (const QPointer<BridgeWorker> &worker : m_workers) {
        if (worker)
            worker->stop();
    }
    m_workers.clear();
    m_poolStart.reset();
    if (m_responsePort) {
        m_responsePort->close();
        m_responsePort.reset();
    }
    for (const std::function<void()> &close : m_workerPorts)
        close();
    m_workerPorts.clear();
}

// One worker's end takes down the pool and fails every open request, also those routed to the
// other two. The pool goes first, so a request repeated from a failure handler starts a new one.
void BridgeClient::onWorkerExit(std::int64_t generation)
{
    if (generation != m_poolGeneration)
        return;
    shutdownPool();
    failAllPending(AppError(bridge::kWorkerExitedMessage));
}

// A failing worker sends its error before its exit. The error raises the generation here, so the
// exit that follows is ignored and the open requests fail with the error's text, not with the
// plain exit message.
void BridgeClient::onWorkerError(std::int64_t generation, const WorkerErrorMessage &error)
{
    if (generation != m_poolGeneration)
        return;
    shutdownPool();
    failAllPending(AppError(QStringLiteral("Rust bridge worker 异常"),
                            QStringLiteral("[") + error.failure + QStringLiteral(", ") + error.stackTrace
                                + QStringLiteral("]")));
}

BridgeWorker *BridgeClient::currentWorker(int index) const
{
    // The sign is checked before the cast, which would turn -1 into a huge index.
    if (index < 0 || std::size_t(index) >= m_workers.size())
        return nullptr;
    // Can be null for a valid index too, since a worker object deletes itself after its thread has
    // ended.
    return m_workers[std::size_t(index)].data();
}

bool BridgeClient::quitWorkerForTesting(int index)
{
    BridgeWorker *worker = currentWorker(index);
    if (!worker)
        return false;
    // Uses quit, not stop: the worker's stop flag stays unset and the pool learns of the end only
    // through the exit port.
    worker->quit();
    return true;
}

bool BridgeClient::failWorkerForTesting(int index, const QString &failure)
{
    BridgeWorker *worker = currentWorker(index);
    if (!worker)
        return false;
    const std::string text = failure.toStdString();
    // The throw happens later, on the worker's loop, where `guarded` catches it; true only means
    // that the task was queued.
    return worker->post([text] { throw std::runtime_error(text); });
}

} // namespace tavik
