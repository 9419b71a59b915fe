/*
 * Runs a thread that creates or attaches to the service object, announces its request port and
 * then handles requests in its event loop. Each request passes through `guarded` and `onRequest`
 * to `handleWorkerRequest`, which turns ordinary failures into failed replies. A failure that
 * escapes this is stored, ends the loop, is rethrown by `serve` and is sent by `run` on the error
 * port, ahead of the exit message. `stop` and `post` may come from other threads, so the loop
 * context and the request port are shared under a mutex.
 */
#include "bridge/BridgeWorker.h"

#include "bridge/BridgeProtocol.h"
#include "platform/ThreadName.h"
#include "startup/ErrorHooks.h"

#include <cxxabi.h>

namespace tavik::bridge {

namespace {

std::atomic<int> g_liveWorkers{0};

} // namespace

QString workerThreadName(int index) { return QStringLiteral("tavik-rust-bridge-worker-%1").arg(index); }

std::optional<WorkerReplyMessage> handleWorkerRequest(NativeService &service, WorkerRequestMessage request)
{
    if (!request.payload.is_object())
        return std::nullopt;
    WorkerReplyMessage reply;
    reply.id = request.id;
    try {
        nlohmann::ordered_json data = executeCommand(service, request.command, request.payload);
        // The two comment commands leave here as finished comment lists.
        reply.result = parseDanmakuReply(request.command, request.payload, std::move(data));
        // Set only after parsing, so a reply that the service delivered but that cannot be parsed
        // also goes out as failed.
        reply.ok = true;
    } catch (abi::__forced_unwind &) {
        // This is the C++ runtime's way of unwinding a cancelled thread. It has to be passed on
        // wherever `catch (...)` follows, since swallowing it would abort the process.
        throw;
    } catch (...) {
        reply.ok = false;
        reply.result = nullptr;
        reply.failure = errorToMap(std::current_exception());
    }
    return reply;
}

BridgeWorker::BridgeWorker(int index, WorkerStartMessage start, ServiceLibrarySource library,
                           ErrorPort errorPort, ExitPort exitPort)
    : m_index(index), m_start(std::move(start)), m_library(std::move(library)),
      m_errorPort(std::move(errorPort)), m_exitPort(std::move(exitPort))
{
    setObjectName(workerThreadName(index));
    ++g_liveWorkers;
}

BridgeWorker::~BridgeWorker() { leaveLiveCount(); }

int BridgeWorker::liveCount() { return g_liveWorkers.load(); }

void BridgeWorker::leaveLiveCount()
{
    // Called both at the thread's end and from the destructor. The exchange lets only the first
    // call through: with three workers the count drops to 2, and the second call finds false.
    if (m_counted.exchange(false))
        --g_liveWorkers;
}

void BridgeWorker::stop()
{
    // Set before the lock is taken. If `serve` has not published its port yet, the close below
    // misses it, but `serve` then sees the flag under the same mutex and closes the port itself.
    m_stopped = true;
    {
        std::lock_guard lock(m_loopMutex);
        m_requestPort.close();
    }
    quit();
}

bool BridgeWorker::post(std::function<void()> task)
{
    // Held while queueing, so that `serve` cannot tear the context down between the check and the
    // call. The result is also false before the loop context has been published.
    std::lock_guard lock(m_loopMutex);
    if (!m_loopContext)
        return false;
    QMetaObject::invokeMethod(
        m_loopContext, [this, task = std::move(task)] { guarded(task); }, Qt::QueuedConnection);
    return true;
}

void BridgeWorker::run()
{
    // Also when the thread is unwound from inside the library.
    struct Ended {
        BridgeWorker &worker;
        ~Ended()
        {
            worker.m_exitPort.send(WorkerExitMessage{});
            worker.leaveLiveCount();
        }
    } ended{*this};

    platform::setCurrentThreadName(workerThreadName(m_index));
    try {
        serve();
    } catch (abi::__forced_unwind &) {
        throw;
    } catch (...) {
        // The trace taken where the failure was first caught is preferred, because after the
        // rethrow the stack shows only `serve` and `run`.
        const QString trace = m_escapedTrace.isEmpty() ? captureStackText() : m_escapedTrace;
        m_errorPort.send(WorkerErrorMessage{errorText(std::current_exception()), trace});
    }
}

void BridgeWorker::serve()
{
    // Declaration order matters: on return `detach` runs first and closes the port, then the
    // service goes, and the context that receives the messages goes last.
    QObject loopContext;
    std::optional<NativeService> service;
    const RequestPort requestPort = RequestPort::open(&loopContext, [this, &service](WorkerRequestMessage request) {
        guarded([&] { onRequest(*service, std::move(request)); });
    });
    struct Detach {
        BridgeWorker &worker;
        const RequestPort &port;
        ~Detach()
        {
            std::lock_guard lock(worker.m_loopMutex);
            port.close();
            worker.m_requestPort.close();
            worker.m_loopContext = nullptr;
        }
    } detach{*this, requestPort};

    try {
        service = m_start.serviceAddress ? attachNativeService(*m_start.serviceAddress, m_library)
                                         : createNativeService(m_start.version, m_library);
    } catch (abi::__forced_unwind &) {
        throw;
    } catch (...) {
        // A failed start is reported on the ready port only; returning normally leaves the error
        // port unused, and just the exit message follows.
        m_start.readyPort.send(QStringLiteral("初始化 Rust bridge 失败: ") + errorText(std::current_exception()));
        return;
    }

    {
        std::lock_guard lock(m_loopMutex);
        m_loopContext = &loopContext;
        m_requestPort = requestPort;
        if (m_stopped)
            requestPort.close();
    }
    // Sent once the service is set and the port published, because the request handler
    // dereferences `service` without a check.
    m_start.readyPort.send(WorkerReady{requestPort, service->handleAddress()});
    exec();
    if (m_escaped)
        std::rethrow_exception(m_escaped);
}

void BridgeWorker::onRequest(NativeService &service, WorkerRequestMessage request)
{
    if (m_stopped)
        return;
    // Given up by its caller, who has settled it already.
    if (auto waiting = QueuedRequest::Waiting;
        request.claim && !request.claim->compare_exchange_strong(waiting, QueuedRequest::Taken))
        return;
    std::optional<WorkerReplyMessage> reply = handleWorkerRequest(service, std::move(request));
    // Checked again because `stop` may have come during the call, which cannot be interrupted; its
    // reply is then dropped.
    if (reply && !m_stopped)
        m_start.responsePort.send(std::move(*reply));
}

void BridgeWorker::guarded(const std::function<void()> &work)
{
    // Work that was already queued when a failure escaped is skipped, which also keeps the first
    // failure from being overwritten.
    if (m_escaped)
        return;
    try {
        work();
    } catch (abi::__forced_unwind &) {
        throw;
    } catch (...) {
        // Stored rather than thrown on, since exceptions must not travel through Qt's event loop;
        // `serve` rethrows it once `exec` has returned.
        m_escaped = std::current_exception();
        m_escapedTrace = captureStackText();
        {
            std::lock_guard lock(m_loopMutex);
            m_requestPort.close();
        }
        quit();
    }
}

} // namespace tavik::bridge
