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
    // Tear-down: forgets what it holds for a later open.
    virtual void dispose() {}
};

using OpeningSequenceFactory =
    std::function<std::unique_ptr<OpeningSequence>(std::shared_ptr<SessionContext> context)>;

} // namespace tavik
