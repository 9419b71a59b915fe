#pragma once

#include <functional>
#include <utility>

namespace tavik {

// Keeps the value a selector last took from a state, and tells whether a new
// state changes it. The layers of a screen use one each so that they rebuild
// only when their own part of the state changes.
template <typename State, typename Value>
class StateSelector {
public:
    using Selector = std::function<Value(const State &)>;

    StateSelector(Selector selector, const State &state)
        : m_selector(std::move(selector)), m_value(m_selector(state))
    {
    }

    const Value &value() const { return m_value; }

    // Selects from `state`; keeps the value and returns true only when it
    // differs from the kept one.
    bool reselect(const State &state)
    {
        Value next = m_selector(state);
        if (next == m_value)
            return false;
        m_value = std::move(next);
        return true;
    }

private:
    Selector m_selector;
    Value m_value;
};

} // namespace tavik
