#include "playback/session/PipelineQueue.h"

#include "bridge/Completion.h"

#include <deque>

namespace tavik {

struct PipelineQueue::State {
    bool held = false;
    // Each settled when the turn is handed to it, in the order they came.
    std::deque<std::shared_ptr<bridge::SharedCompletion<bool>>> waiting;
};

PipelineQueue::Turn::Turn(Turn &&other) noexcept : m_state(std::move(other.m_state)) {}

PipelineQueue::Turn &PipelineQueue::Turn::operator=(Turn &&other) noexcept
{
    if (this != &other) {
        release();
        m_state = std::move(other.m_state);
    }
    return *this;
}

PipelineQueue::Turn::~Turn() { release(); }

void PipelineQueue::Turn::release()
{
    const std::shared_ptr<State> state = std::move(m_state);
    if (!state)
        return;
    if (state->waiting.empty()) {
        state->held = false;
        return;
    }
    // Handed on as it is: nobody can take it in between. The next one
    // resumes inside resolve(), with the state already in order.
    const auto next = state->waiting.front();
    state->waiting.pop_front();
    next->resolve(true);
}

PipelineQueue::PipelineQueue() : m_state(std::make_shared<State>()) {}

PipelineQueue::~PipelineQueue() = default;

QCoro::Task<PipelineQueue::Turn> PipelineQueue::take() { return waitFor(m_state); }

// The state, not the object, is what the wait keeps: a turn may outlive the
// session that queued it.
QCoro::Task<PipelineQueue::Turn> PipelineQueue::waitFor(std::shared_ptr<State> state)
{
    if (!state->held) {
        state->held = true;
        co_return Turn(state);
    }
    const auto mine = std::make_shared<bridge::SharedCompletion<bool>>();
    state->waiting.push_back(mine);
    auto waiting = mine->wait();
    co_await waiting;
    co_return Turn(state);
}

bool PipelineQueue::busy() const { return m_state->held; }

int PipelineQueue::waiting() const { return int(m_state->waiting.size()); }

} // namespace tavik
