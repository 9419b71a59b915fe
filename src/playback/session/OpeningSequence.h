#pragma once

#include "playback/session/SessionContext.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace tavik {

// Getting from the request to a playing stream: the first start of the view
// and every open of a requested episode. Implementations take their guards
// from the session context (SessionGuard) and re-check them after every wait.
class OpeningSequence {
public:
    virtual ~OpeningSequence() = default;
    // Run once by the set-up, not awaited.
    virtual QCoro::Task<void> startPlayback() = 0;
    // The open of the current request (first start and every reopen); never
    // throws.
    virtual QCoro::Task<void> openPlayback() = 0;
    // Completes once the settings load of startPlayback has (at once when
    // there is none).
    virtual QCoro::Task<void> awaitSettingsLoad() = 0;
};

using OpeningSequenceFactory =
    std::function<std::unique_ptr<OpeningSequence>(std::shared_ptr<SessionContext> context)>;

// Opens nothing: the session stays with its waiting message.
class IdleOpeningSequence final : public OpeningSequence {
public:
    QCoro::Task<void> startPlayback() override { co_return; }
    QCoro::Task<void> openPlayback() override { co_return; }
    QCoro::Task<void> awaitSettingsLoad() override { co_return; }
};

} // namespace tavik
