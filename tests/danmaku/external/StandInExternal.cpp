/*
 * Puts a script between the catalogue and the bridge, which logs, fails or holds a request by its
 * command name.
 */
#include "StandInExternal.h"

#include <chrono>

namespace tavik::test {

namespace {

// The script is shared by value, so it lives as long as the suspended call; `client` must outlive
// the call.
QCoro::Task<BridgeReply> send(BridgeClient *client, std::shared_ptr<ExternalScript> script, QString command,
                              Json payload, RequestToken token)
{
    script->sent.append(command);
    if (const auto failure = script->failures.find(command); failure != script->failures.end())
        throw failure->second;
    if (script->hold.contains(command)) {
        // Counted before the wait, so a test can see that a request is being held. It has not
        // reached the bridge yet.
        ++script->held;
        const std::shared_ptr<media::Gate> gate = script->gate;
        co_await gate->wait(std::chrono::hours(24));
    }
    BridgeReply reply = co_await client->requestOverBridge(command, std::move(payload), std::move(token));
    script->answered.append(command);
    co_return reply;
}

} // namespace

CommandTransport scriptedBridgeTransport(BridgeClient *client, std::shared_ptr<ExternalScript> script)
{
    return [client, script](QString command, Json payload, RequestToken token) {
        return send(client, script, std::move(command), std::move(payload), std::move(token));
    };
}

} // namespace tavik::test
