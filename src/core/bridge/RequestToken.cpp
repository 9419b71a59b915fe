/*
 * Carries a cancellation from a canceller to the callbacks registered on its tokens, through one
 * state they share. A subscription refers to that state weakly and by id, so it may outlive the
 * canceller and still be reset. Cancelling is final for a state; only a new state, installed by
 * renew, gives a token that is live again.
 */
#include "bridge/RequestToken.h"

namespace tavik {

void RequestToken::State::cancel()
{
    // The flag goes up before any listener runs, so a nested cancel returns here and a nested
    // onCancel calls its callback at once.
    if (std::exchange(cancelled, true))
        return;
    // Taken out first: a listener may subscribe or cancel again.
    const auto taken = std::exchange(listeners, {});
    for (const auto &[id, listener] : taken)
        listener();
}

RequestToken::Subscription &RequestToken::Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        // Unregisters the callback held so far; once the id is overwritten it could no longer be
        // found.
        reset();
        m_state = std::exchange(other.m_state, {});
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void RequestToken::Subscription::reset()
{
    if (const auto state = std::static_pointer_cast<State>(m_state.lock())) {
        auto &listeners = state->listeners;
        std::erase_if(listeners, [id = m_id](const auto &entry) { return entry.first == id; });
    }
    m_state.reset();
    m_id = 0;
}

RequestToken::Subscription RequestToken::onCancel(std::function<void()> onCancel) const
{
    Subscription subscription;
    if (!m_state)
        return subscription;
    if (isCancelled()) {
        onCancel();
        return subscription;
    }
    subscription.m_state = m_state;
    subscription.m_id = m_state->nextId++;
    m_state->listeners.emplace_back(subscription.m_id, std::move(onCancel));
    return subscription;
}

RequestCanceller::RequestCanceller() : m_state(std::make_shared<RequestToken::State>()) {}

void RequestCanceller::cancel() { m_state->cancel(); }

RequestToken RequestCanceller::renew()
{
    // The new state is in place before the old listeners run, so one that asks for a token gets a
    // live one.
    const auto previous = std::exchange(m_state, std::make_shared<RequestToken::State>());
    previous->cancel();
    return token();
}

bool isRequestDropped(const std::exception_ptr &failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const RequestDropped &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace tavik
