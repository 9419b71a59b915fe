#include "playback/session/OpenTurns.h"

#include "bridge/Completion.h"

namespace tavik {

struct OpenTurns::State {
    int held = 0;
    // Settled when the last turn is given back; replaced for the next wait.
    std::shared_ptr<bridge::SharedCompletion<bool>> idle;
};

OpenTurns::Turn::Turn(std::shared_ptr<State> state) : m_state(std::move(state))
{
    ++m_state->held;
}

OpenTurns::Turn::Turn(Turn &&other) noexcept : m_state(std::move(other.m_state)) {}

OpenTurns::Turn &OpenTurns::Turn::operator=(Turn &&other) noexcept
{
    if (this != &other) {
        release();
        m_state = std::move(other.m_state);
    }
    return *this;
}

OpenTurns::Turn::~Turn() { release(); }

void OpenTurns::Turn::release()
{
    const std::shared_ptr<State> state = std::move(m_state);
    if (!state || --state->held > 0)
        return;
    // Waiters resume inside resolve(): the state is in order before.
    if (const auto idle = std::exchange(state->idle, nullptr))
        idle->resolve(true);
}

OpenTurns::OpenTurns() : m_state(std::make_shared<State>()) {}

OpenTurns::~OpenTurns() = default;

OpenTurns::Turn OpenTurns::begin() { return Turn(m_state); }

QCoro::Task<OpenTurns::Turn> OpenTurns::waitAndBegin() { return waitFor(m_state); }

// The state, not the object, is what the wait keeps.
QCoro::Task<OpenTurns::Turn> OpenTurns::waitFor(std::shared_ptr<State> state)
{
    // Another waiter woken by the same release may have taken its turn first.
    while (state->held > 0) {
        if (!state->idle)
            state->idle = std::make_shared<bridge::SharedCompletion<bool>>();
        const auto idle = state->idle;
        auto waiting = idle->wait();
        co_await waiting;
    }
    co_return Turn(state);
}

bool OpenTurns::busy() const { return m_state->held > 0; }

} // namespace tavik
