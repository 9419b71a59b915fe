#pragma once

#include "bridge/BridgeClient.h"
#include "error/AppError.h"
#include "playback/media/Gate.h"
#include "services/CommandTransport.h"
#include "time/Clock.h"

#include <QSet>
#include <QStringList>
#include <map>
#include <memory>

namespace tavik::test {

// What the stand-in service is asked through the bridge, with replies held
// back or failures given in place of the reply, per command.
struct ExternalScript {
    QStringList sent;
    // Commands whose reply came back (failures given here do not count).
    QStringList answered;
    // Commands whose replies wait until release().
    QSet<QString> hold;
    int held = 0;
    std::map<QString, AppError> failures;
    std::shared_ptr<media::Gate> gate = std::make_shared<media::Gate>();

    void release()
    {
        hold.clear();
        gate->open();
    }
};

CommandTransport scriptedBridgeTransport(BridgeClient *client, std::shared_ptr<ExternalScript> script);

// Counts the turns of the event loop asked for (zero delays), passing every
// timer on to the scheduler it wraps.
class CountingScheduler final : public Scheduler {
public:
    explicit CountingScheduler(Scheduler &inner) : m_inner(inner) {}
    std::unique_ptr<TimerHandle> schedule(std::chrono::milliseconds delay, std::function<void()> fn) override
    {
        if (delay.count() == 0)
            ++yields;
        return m_inner.schedule(delay, std::move(fn));
    }
    int yields = 0;

private:
    Scheduler &m_inner;
};

} // namespace tavik::test
