/*
 * Plays the service for the tests: it records each command with its payload, then answers with the
 * next step queued for that command, or the default reply if none is left.
 */
#include "RecordingTransport.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace tavik::test {

CommandTransport RecordingTransport::transport() const
{
    // Shared ownership keeps the record alive for calls that outlast the recorder.
    std::shared_ptr<State> state = m_state;
    return [state](QString command, Json payload, RequestToken) {
        return answer(state, std::move(command), std::move(payload));
    };
}

QCoro::Task<BridgeReply> RecordingTransport::answer(std::shared_ptr<State> state, QString command, Json payload)
{
    state->sent.push_back({command, QString::fromStdString(payload.dump())});
    Step step = BridgeReply(state->defaultReply);
    if (auto queued = state->steps.find(command); queued != state->steps.end() && !queued->second.empty()) {
        step = std::move(queued->second.front());
        queued->second.pop_front();
    }
    // Suspends even for 0 ms, so replies and errors arrive through the event loop.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (auto *error = std::get_if<AppError>(&step))
        throw *error;
    co_return std::get<BridgeReply>(std::move(step));
}

} // namespace tavik::test
