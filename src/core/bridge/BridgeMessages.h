#pragma once

#include "bridge/MessagePort.h"
#include "models/DanmakuComment.h"

#include <atomic>
#include <memory>

#include <QString>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <variant>

namespace tavik::bridge {

// What the worker threads and the main thread send each other. Every
// message is a value: the receiver gets its own copy and nothing is shared
// after sending.

// A failed request: the viewer's message and an optional technical detail.
struct WorkerFailure {
    QString message;
    std::optional<QString> detail;
    bool operator==(const WorkerFailure &) const = default;
};

// Where a request its caller may give up on stands: still waiting in its
// worker's queue, taken by the worker (the service has it), or given up
// before that. Whichever side moves it on from Waiting first decides.
enum class QueuedRequest : int { Waiting, Taken, GivenUp };
using QueueClaim = std::shared_ptr<std::atomic<QueuedRequest>>;

// Main thread -> worker.
struct WorkerRequestMessage {
    std::int64_t id = 0;
    QString command;
    nlohmann::ordered_json payload; // must be an object, or the worker ignores the request
    // Given up while waiting: the worker skips the request without calling
    // the service and sends no reply. The one thing a request shares with the
    // main thread; null for requests that are always sent.
    QueueClaim claim;
};

// Worker -> the client's response port. On success `result` holds the
// reply's data (null when it had none) or the ready comment list of the two
// comment commands; on failure `failure` says why.
struct WorkerReplyMessage {
    std::int64_t id = 0;
    bool ok = false;
    DanmakuReplyData result;
    WorkerFailure failure;
};

using RequestPort = Port<WorkerRequestMessage>;
using ReplyPort = Port<WorkerReplyMessage>;

// Worker -> main thread, once: its request port and the address of the
// service object, or the text of its failed start.
struct WorkerReady {
    RequestPort requestPort;
    std::int64_t serviceAddress = 0;
};
using WorkerReadyMessage = std::variant<WorkerReady, QString>;
using ReadyPort = Port<WorkerReadyMessage>;

// Main thread -> a new worker.
struct WorkerStartMessage {
    ReadyPort readyPort;
    ReplyPort responsePort;
    QString version;                            // already trimmed / defaulted
    std::optional<std::int64_t> serviceAddress; // none: create the service object
};

// A failure that escaped the worker's own handling, and the worker's end.
struct WorkerErrorMessage {
    QString failure;
    QString stackTrace;
};
struct WorkerExitMessage {};
using ErrorPort = Port<WorkerErrorMessage>;
using ExitPort = Port<WorkerExitMessage>;

} // namespace tavik::bridge
