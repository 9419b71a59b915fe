#pragma once

#include <QCoro/QCoroTask>
#include <chrono>
#include <memory>

namespace tavik::media {

// A one-way gate that coroutines can wait on with a time limit (through the
// process scheduler, so tests drive the limit in virtual time).
class Gate {
public:
    Gate();
    ~Gate();
    Gate(const Gate &) = delete;
    Gate &operator=(const Gate &) = delete;

    bool isOpen() const;
    // Opens the gate and wakes every waiter.
    void open();
    // True once the gate is open; false when `limit` passed first or the gate
    // was destroyed while waiting.
    QCoro::Task<bool> wait(std::chrono::milliseconds limit);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace tavik::media
