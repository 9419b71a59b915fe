#pragma once

#include "bridge/BridgeMessages.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <string>

namespace tavik::bridge {

struct NativeService;

// Every request id starts with this; then the time and the worker's count.
inline constexpr char kRequestIdPrefix[] = "tavik-catalog-";

// What open requests fail with when their worker quit, and a pool start
// that was overtaken by a newer pool.
inline const QString kWorkerExitedMessage = QStringLiteral("Rust bridge worker 已退出");
inline const QString kPoolRebuiltMessage = QStringLiteral("Rust bridge worker 池已重建");

// The text trimmed, or "0.0.0" when nothing is left.
QString versionTextOrDefault(const QString &version);

// "<prefix><epoch ms>-<counter>".
std::string makeRequestId(std::int64_t epochMs, std::int64_t counter);

// The request envelope, compact, members in the order the service checks:
// request_id, command, payload, protocol_version. Text outside ASCII is
// written as UTF-8, not escaped.
std::string buildRequestEnvelope(const std::string &requestId, const QString &command,
                                 const nlohmann::ordered_json &payload, std::uint32_t protocolVersion);

// Runs one command through the library and checks its reply: the reply's
// "data" (null when it has none), or a failure. The request text and the
// reply text are released on every path, the reply exactly once.
nlohmann::ordered_json executeCommand(NativeService &service, const QString &command,
                                      const nlohmann::ordered_json &payload);

// Checks a reply text; the same rules as `executeCommand` after the call.
nlohmann::ordered_json readCommandReply(std::string_view replyText);

// The failure of a request as the worker reports it.
WorkerFailure errorToMap(std::exception_ptr error);

} // namespace tavik::bridge
