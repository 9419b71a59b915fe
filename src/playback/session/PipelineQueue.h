#pragma once

#include <QCoro/QCoroTask>
#include <memory>

namespace tavik {

// The one queue of the session's pipeline changes: the open of an episode, the
// retry's reopen, a quality switch, a decoding choice (hot swap or reload),
// the compatibility fallback, the viewer's enhancement choice and the live
// hwdec repair. Each takes a turn and holds it until it has finished; the
// next waits, first asked first served. So no change ever replaces the
// player another is still handing its file to, and none writes its result
// over a newer one's. A change that runs inside another's turn (the policy
// of an open rebuilding the pipeline) takes none of its own.
class PipelineQueue {
    struct State;

public:
    // Held while a change runs; the next in line gets it when it goes.
    class Turn {
    public:
        Turn() = default;
        Turn(Turn &&other) noexcept;
        Turn &operator=(Turn &&other) noexcept;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn();
        void release();
        bool held() const { return m_state != nullptr; }

    private:
        friend class PipelineQueue;
        explicit Turn(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    PipelineQueue();
    ~PipelineQueue();
    PipelineQueue(const PipelineQueue &) = delete;
    PipelineQueue &operator=(const PipelineQueue &) = delete;

    // Completes with the caller's turn once every change asked for before has
    // ended.
    QCoro::Task<Turn> take();
    // A change runs.
    bool busy() const;
    // Changes waiting for their turn.
    int waiting() const;

private:
    static QCoro::Task<Turn> waitFor(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace tavik
