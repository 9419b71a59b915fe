/*
 * Links the facades' transport type to `sendCommand` and reduces replies to JSON, so callers
 * handle one reply type and one kind of refusal.
 */
#include "services/CommandTransport.h"

#include <variant>

namespace tavik {

CommandTransport defaultCommandTransport()
{
    return [](QString command, Json payload, RequestToken token) {
        return sendCommand(std::move(command), std::move(payload), std::move(token));
    };
}

Json replyJson(BridgeReply &&reply)
{
    if (auto *json = std::get_if<Json>(&reply))
        return std::move(*json);
    // A nullptr converts to JSON null, which the object readers then treat as no object.
    return nullptr;
}

QCoro::Task<Json> sendForJson(const CommandTransport &transport, QString command, Json payload,
                              RequestToken token)
{
    auto sent = transport(std::move(command), std::move(payload), std::move(token));
    // `transport` is a reference, so it must outlive this coroutine.
    co_return replyJson(co_await sent);
}

void requireReplySuccess(const Json &reply, const QString &message)
{
    if (!isReplySuccessful(reply))
        throw AppError(message, readText(reply));
}

} // namespace tavik
