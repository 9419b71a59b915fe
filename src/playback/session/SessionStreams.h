#pragma once

#include "playback/media/PlayerStreams.h"

#include <memory>

namespace tavik {

struct SessionContext;

// The session's own handlers of the player's twelve streams: the flags with
// what follows from them (history on pause, the next episode at the end, the
// first ready time), the times, volume and rate published, the video size and
// track line, errors shown and every mpv message logged with its addresses
// redacted. The concerns that watch the streams closer (recovery, player
// events, danmaku) add to or replace them through the session's hooks.
media::PlayerStreamHandlers plainStreamHandlers(const std::shared_ptr<SessionContext> &context);

} // namespace tavik
