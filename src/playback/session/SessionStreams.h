#pragma once

#include "playback/media/PlayerStreams.h"

#include <memory>

namespace tavik {

struct SessionContext;

// The session's handlers of the player's twelve streams: the flags with what
// follows from them (history on pause, the next episode at the end, the first
// ready time) and the times, handed to progress; volume, rate, tracks, video
// parameters, errors and mpv messages, handed to the player events.
media::PlayerStreamHandlers plainStreamHandlers(const std::shared_ptr<SessionContext> &context);

} // namespace tavik
