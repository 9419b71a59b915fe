/*
 * Turns a play request into one address with its headers and quality label, plus the list of
 * alternatives. The resolver's reply supplies the options, the viewer's preference and 4K right
 * steer the choice, and pickQuality makes it. No state is kept: everything comes in through
 * SourceResolution, and an exception from either awaited step passes to the caller.
 */
#include "playback/session/PlaybackSource.h"

#include "models/PlayInfo.h"
#include "playback/log/LogValues.h"
#include "services/CatalogService.h"
#include "services/Membership.h"
#include "time/Clock.h"

namespace tavik {

QCoro::Task<ResolvedSource> resolvePlaybackSource(PlayRequest request, SourceResolution resolution)
{
    const auto log = [&resolution](const QString &line) {
        if (resolution.log)
            resolution.log(line);
    };
    log(QStringLiteral("PLAYBACK_REQUEST id=%1 cid=%2 play=%3 part=%4")
            .arg(request.videoId, QString::number(request.channelId), request.line, request.part));
    // canChoose4K takes a reference, so a missing viewer is replaced by the empty session here.
    const SessionPtr viewer = resolution.viewer ? resolution.viewer : emptySession();
    const auto started = Clock::instance().monotonic();
    auto resolving = resolution.resolvePlay(request, resolution.token);
    const PlayInfo info = co_await resolving;
    log(QStringLiteral("PLAYBACK_RESOLVE_MS ") + QString::number(wholeMs(Clock::instance().monotonic() - started)));

    QList<QualityOption> options = qualityOptionsOf(info);
    QString preferred;
    if (resolution.loadPreferredQuality) {
        auto loading = resolution.loadPreferredQuality();
        preferred = co_await loading;
    }
    const bool vipAllowed = canChoose4K(*viewer, request.channelId);
    // The choice is copied out before the list is moved into the result below.
    const QualityOption chosen = pickQuality(options, info.label, preferred, vipAllowed);
    ResolvedSource source;
    source.url = chosen.url;
    source.headers = chosen.headers;
    source.label = chosen.label;
    source.options = makeQualityOptionList(std::move(options));
    co_return source;
}

PlaySourceResolver catalogPlaySourceResolver()
{
    return [](PlayRequest request, RequestToken token) {
        return CatalogService::instance().resolvePlay(request.videoId, request.part, request.line, std::move(token));
    };
}

} // namespace tavik
