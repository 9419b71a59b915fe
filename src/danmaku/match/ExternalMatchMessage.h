#pragma once

#include "models/ExternalDanmaku.h"
#include "playback/session/PlayRequest.h"

#include <QString>
#include <optional>

namespace tavik {

// The toast of an automatic match: "已自动匹配《进击的巨人》 第5集（1234条）". The
// played title stands in for a series without a title.
QString externalMatchMessage(const ExternalAnime &anime, const ExternalEpisode &episode, int count,
                             const std::optional<PlayRequest> &request = std::nullopt);

} // namespace tavik
