#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavik {

// Whether the caller of a read still waits for its reply. A read sent with a
// token that is cancelled while it waits in its worker's queue never reaches
// the service: the worker skips it, and the caller's request settles at once
// with `RequestDropped`. A request the worker has already handed to the
// service runs to its end and settles with its reply. Copies share one state;
// the default token is never cancelled. Main thread only.
class RequestToken {
public:
    RequestToken() = default;

    bool isCancelled() const { return m_state && m_state->cancelled; }
    bool canBeCancelled() const { return bool(m_state); }

    // Runs `onCancel` once, on the main thread, when the token is cancelled
    // (at once when it already is), unless the subscription has gone first.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription &&other) noexcept { *this = std::move(other); }
        Subscription &operator=(Subscription &&other) noexcept;
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;
        ~Subscription() { reset(); }
        void reset();

    private:
        friend class RequestToken;
        std::weak_ptr<void> m_state;
        std::uint64_t m_id = 0;
    };
    Subscription onCancel(std::function<void()> onCancel) const;

private:
    friend class RequestCanceller;
    struct State {
        bool cancelled = false;
        std::vector<std::pair<std::uint64_t, std::function<void()>>> listeners; // main thread only
        std::uint64_t nextId = 1;
        void cancel();
    };
    explicit RequestToken(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::shared_ptr<State> m_state;
};

// The owner of the tokens of one kind of read (a page's loads, an episode's
// sources): `renew` cancels what the previous token covered and hands out a
// fresh one; going away cancels the current one.
class RequestCanceller {
public:
    RequestCanceller();
    ~RequestCanceller() { cancel(); }
    RequestCanceller(const RequestCanceller &) = delete;
    RequestCanceller &operator=(const RequestCanceller &) = delete;

    RequestToken token() const { return RequestToken(m_state); }
    void cancel();
    RequestToken renew();

private:
    std::shared_ptr<RequestToken::State> m_state;
};

// How a read that nobody waits for any more ends: not a failure of the
// service, and never shown to the viewer. Deliberately no AppError, so that
// no screen's failure handling takes it for one.
class RequestDropped : public std::exception {
public:
    explicit RequestDropped(QString command) : m_command(std::move(command)), m_what(("dropped: " + m_command).toStdString()) {}
    const QString &command() const { return m_command; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_command;
    std::string m_what;
};

// True when `failure` is a RequestDropped.
bool isRequestDropped(const std::exception_ptr &failure);

} // namespace tavik
