/*
 * Answers play source lookups from a script, holding each one on its own gate until the test lets
 * it go. A call made through heldResolver() counts itself, queues a gate and waits; release()
 * opens the queued gates, and the resumed call builds its answer or throws. The script is shared,
 * and heldResolver() has to run before release(), because it creates the gate list.
 */
#include "FakePlaySource.h"

// PlayInfo's header stays out of the tests' other files (see SessionContext.h).
#include "error/AppError.h"
#include "models/PlayInfo.h"
#include "playback/media/Gate.h"

#include <chrono>
#include <vector>

namespace tavik::test {

struct PlaySourceScript::Gates {
    std::vector<std::unique_ptr<media::Gate>> pending;
};

void PlaySourceScript::release()
{
    // Moved out first, so a request queued while the loop runs neither disturbs it nor gets
    // released with this batch.
    auto list = std::move(gates->pending);
    gates->pending.clear();
    for (auto &gate : list)
        gate->open();
}

bool PlaySourceScript::waiting() const { return gates && !gates->pending.empty(); }

namespace {
QCoro::Task<PlayInfo> resolveHeld(std::shared_ptr<PlaySourceScript> script, PlayRequest request)
{
    ++script->started;
    script->requestedParts << request.part;
    auto gate = std::make_unique<media::Gate>();
    media::Gate *raw = gate.get();
    script->gates->pending.push_back(std::move(gate));
    // Far beyond anything a test advances.
    auto waiting = raw->wait(std::chrono::hours(24));
    co_await waiting;
    // Read after the wait, so a test can still change the outcome of a held request.
    if (script->fail)
        throw AppError(QStringLiteral("播放接口没有返回可播放地址"), QStringLiteral("video.play: ") + script->url);
    PlayInfo info;
    info.url = script->url + QStringLiteral("&part=") + request.part;
    info.label = QStringLiteral("1080P");
    PlayQuality quality;
    quality.url = info.url;
    quality.label = info.label;
    quality.headers = {{QStringLiteral("Referer"), QStringLiteral("https://site.test/")}};
    info.headers = quality.headers;
    info.qualities = {quality};
    co_return info;
}
} // namespace

PlaySourceResolver heldResolver(std::shared_ptr<PlaySourceScript> script)
{
    // A second resolver on the same script keeps the gates already waiting.
    if (!script->gates)
        script->gates = std::make_shared<PlaySourceScript::Gates>();
    return [script](PlayRequest request, RequestToken) { return resolveHeld(script, std::move(request)); };
}

QCoro::Task<QString> resolveDefaultUrl(PlaySourceResolver resolver, PlayRequest request)
{
    auto resolving = resolver(std::move(request), RequestToken{});
    const PlayInfo info = co_await resolving;
    co_return info.url;
}

} // namespace tavik::test
