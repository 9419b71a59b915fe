#pragma once

#include <QCoro/QCoroTask>
#include <memory>

namespace tavik {

// The opens of a session as far as a rebuild of the pipeline must not cut
// into them. The open of an episode, the retry, the quality switch and the
// compatibility reopen take a turn without waiting: a newer open supersedes
// an older one through the open key. A decoding change and an enhancement
// rebuild wait until no turn is held and then take one, so that they never
// replace the player an open is still handing its file to, and never run
// into each other.
class OpenTurns {
    struct State;

public:
    // Held while a step opens; given back when it goes.
    class Turn {
    public:
        Turn() = default;
        explicit Turn(std::shared_ptr<State> state);
        Turn(Turn &&other) noexcept;
        Turn &operator=(Turn &&other) noexcept;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn();
        void release();

    private:
        std::shared_ptr<State> m_state;
    };

    OpenTurns();
    ~OpenTurns();

    Turn begin();
    // Completes once no turn is held, with the caller's turn taken.
    QCoro::Task<Turn> waitAndBegin();
    bool busy() const;

private:
    static QCoro::Task<Turn> waitFor(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace tavik
