#pragma once

#include "bridge/BridgeMessages.h"
#include "bridge/ServiceLibrary.h"

#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>

namespace tavik::bridge {

// The thread name of worker `index`.
QString workerThreadName(int index);

// Handles one request on a worker: the reply to send, or none when the
// request is malformed (its payload is not an object) and gets no answer.
std::optional<WorkerReplyMessage> handleWorkerRequest(NativeService &service, WorkerRequestMessage request);

// One bridge worker: a thread with its own event loop that owns one
// NativeService and executes requests one after another. It talks to the
// main thread only through the ports of its start message and the error and
// exit ports. It is never terminated: `stop` makes it drop every further
// message and the reply of the call it may be in, and it ends after that call.
class BridgeWorker final : public QThread {
    Q_OBJECT
public:
    BridgeWorker(int index, WorkerStartMessage start, ServiceLibrarySource library, ErrorPort errorPort,
                 ExitPort exitPort);
    ~BridgeWorker() override;

    int index() const { return m_index; }

    // Any thread.
    void stop();

    // Runs `task` on the worker's event loop, as if a message had arrived; a
    // failure escaping it is the worker's failure (error port, then exit).
    // False once the loop is gone.
    bool post(std::function<void()> task);

    // Workers made and not yet ended, in this process. A worker counts from
    // its making, not from when its thread first runs: one the system has yet
    // to schedule is still about to load the service library, and a waiter
    // that let the process exit then would race the library's start with the
    // process's tear-down.
    static int liveCount();

protected:
    void run() override;

private:
    void serve();
    void onRequest(NativeService &service, WorkerRequestMessage request);
    // Runs one unit of work; a failure escaping it ends the loop.
    void guarded(const std::function<void()> &work);
    // Takes the worker off the live count, once: when its thread ends, or
    // when it goes without its thread ever having run.
    void leaveLiveCount();

    const int m_index;
    const WorkerStartMessage m_start;
    const ServiceLibrarySource m_library;
    const ErrorPort m_errorPort;
    const ExitPort m_exitPort;

    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_counted{true};
    std::mutex m_loopMutex;          // guards the two below
    QObject *m_loopContext = nullptr; // lives on the worker thread while it serves
    RequestPort m_requestPort;

    // Worker thread only.
    std::exception_ptr m_escaped;
    QString m_escapedTrace;
};

} // namespace tavik::bridge
