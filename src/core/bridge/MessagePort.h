#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace tavik::bridge {

// The sending end of another thread's message queue. Messages travel by
// value and are handled one at a time, in the order sent, by the handler on
// the thread of the port's context object. Any thread may send or close;
// once closed, nothing more is delivered, also not messages already queued.
// Copies of a port refer to the same queue.
template <class T>
class Port {
public:
    using Handler = std::function<void(T)>;

    Port() = default;

    // Opens a port whose handler runs on `context`'s thread. The context must
    // outlive the port, or the port must be closed before it goes.
    static Port open(QObject *context, Handler handler)
    {
        Port port;
        port.m_state = std::make_shared<State>();
        port.m_state->context = context;
        port.m_state->handler = std::move(handler);
        return port;
    }

    // Queues a copy of `message`; false when the port is closed (the message
    // is then dropped).
    bool send(T message) const
    {
        if (!m_state)
            return false;
        std::lock_guard lock(m_state->mutex);
        if (!m_state->context)
            return false;
        QMetaObject::invokeMethod(
            m_state->context,
            [state = m_state, message = std::move(message)]() mutable {
                if (state->isOpen())
                    state->handler(std::move(message));
            },
            Qt::QueuedConnection);
        return true;
    }

    void close() const
    {
        if (!m_state)
            return;
        std::lock_guard lock(m_state->mutex);
        m_state->context = nullptr;
    }

    bool isOpen() const { return m_state && m_state->isOpen(); }
    bool isValid() const { return bool(m_state); }

    friend bool operator==(const Port &a, const Port &b) { return a.m_state == b.m_state; }

private:
    struct State {
        std::mutex mutex;
        QObject *context = nullptr; // null once closed
        Handler handler;            // used on the context's thread only

        bool isOpen()
        {
            std::lock_guard lock(mutex);
            return context != nullptr;
        }
    };
    std::shared_ptr<State> m_state;
};

} // namespace tavik::bridge
