#pragma once

#include "error/AppError.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <QTimer>
#include <memory>
#include <optional>
#include <type_traits>

namespace tavik::test {

// A service call that the test answers when it chooses: every task() waits
// until resolve() or fail(), then returns the value or throws the error.
template <typename T>
class HeldCall {
public:
    QCoro::Task<T> task() const { return wait(m_state); }
    void resolve(T value = T())
    {
        m_state->value = std::move(value);
        m_state->gate.start(0);
    }
    void fail(AppError error)
    {
        m_state->error = std::move(error);
        m_state->gate.start(0);
    }
    bool answered() const { return m_state->value || m_state->error; }

private:
    struct State {
        State() { gate.setSingleShot(true); }
        QTimer gate;
        std::optional<T> value;
        std::optional<AppError> error;
    };
    static QCoro::Task<T> wait(std::shared_ptr<State> state)
    {
        if (!state->value && !state->error)
            co_await qCoro(&state->gate, &QTimer::timeout);
        if (state->error)
            throw *state->error;
        co_return *state->value;
    }
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The same for a call without a value.
class HeldVoidCall {
public:
    QCoro::Task<> task() const { return wait(m_state); }
    void resolve()
    {
        m_state->done = true;
        m_state->gate.start(0);
    }
    void fail(AppError error)
    {
        m_state->error = std::move(error);
        m_state->gate.start(0);
    }

private:
    struct State {
        State() { gate.setSingleShot(true); }
        QTimer gate;
        bool done = false;
        std::optional<AppError> error;
    };
    static QCoro::Task<> wait(std::shared_ptr<State> state)
    {
        if (!state->done && !state->error)
            co_await qCoro(&state->gate, &QTimer::timeout);
        if (state->error)
            throw *state->error;
    }
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace tavik::test
