#pragma once

#include "error/AppError.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <type_traits>

namespace tavik::test {

// What a held call's waiters wait on. QCoro hands the signal it waits for to
// its handler through a queued call, and a signal with a private tag (such
// as QTimer::timeout) reaches that handler as a reference bound to nothing:
// undefined behaviour, which the sanitizer build stops at. This signal has
// no arguments; the gate's timer only relays to it.
class HeldAnswer : public QObject {
    Q_OBJECT
public:
    explicit HeldAnswer(QTimer &gate)
    {
        gate.setSingleShot(true);
        connect(&gate, &QTimer::timeout, this, &HeldAnswer::answered);
    }
signals:
    void answered();
};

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
        QTimer gate;
        HeldAnswer answer{gate};
        std::optional<T> value;
        std::optional<AppError> error;
    };
    static QCoro::Task<T> wait(std::shared_ptr<State> state)
    {
        if (!state->value && !state->error)
            co_await qCoro(&state->answer, &HeldAnswer::answered);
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
        QTimer gate;
        HeldAnswer answer{gate};
        bool done = false;
        std::optional<AppError> error;
    };
    static QCoro::Task<> wait(std::shared_ptr<State> state)
    {
        if (!state->done && !state->error)
            co_await qCoro(&state->answer, &HeldAnswer::answered);
        if (state->error)
            throw *state->error;
    }
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace tavik::test
