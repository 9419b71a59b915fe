#pragma once

#include "playback/media/VideoPipeline.h"
#include "playback/session/PlayRequest.h"
#include "bridge/RequestToken.h"
#include "playback/source/QualityChoice.h"
#include "services/SessionValue.h"

#include <QCoro/QCoroTask>
#include <functional>

namespace tavik {

struct PlayInfo;

// Resolves the play sources of a request through the service ("video.play");
// RequestDropped once `token` is cancelled before the service has it.
using PlaySourceResolver = std::function<QCoro::Task<PlayInfo>(PlayRequest request, RequestToken token)>;
// The viewer's preferred quality label, normalised ("" when none).
using PreferredQualityLoader = std::function<QCoro::Task<QString>()>;

// What a resolution needs of its session.
struct SourceResolution {
    PlaySourceResolver resolvePlay;
    PreferredQualityLoader loadPreferredQuality;
    SessionPtr viewer;
    media::PlayerLogFn log;
    // Cancelled once the open it serves has been superseded.
    RequestToken token;
};

// Asks the service for the request's sources ("PLAYBACK_REQUEST ..." and
// "PLAYBACK_RESOLVE_MS ..." lines), turns them into options and picks the one
// to open. Fails with the service's or the reply's AppError.
QCoro::Task<ResolvedSource> resolvePlaybackSource(PlayRequest request, SourceResolution resolution);

// The catalogue facade's resolvePlay.
PlaySourceResolver catalogPlaySourceResolver();

} // namespace tavik
