#pragma once

#include "WatchRecords.h"
#include "playback/session/PlayRequest.h"

#include <optional>

namespace tavik {

// The line and episode rules of the watch page, pure over a title.

// The key itself when the title has no line (empty when none was given);
// else the key when a line has exactly it, else the first line's key.
QString resolveLineKey(const VideoInfo &video, const std::optional<QString> &key);
// None without lines; else the line with the key, else the first line.
const PlayLine *findPlayLine(const VideoInfo &video, const QString &key);
// The episode to play on `lineKey`: `part` when the line has it, else the
// episodeNumber-th (1-based) when there is one, else the first; the part
// itself (or empty) when the title has no line; empty for an empty line.
QString pickEpisode(const VideoInfo &video, const QString &lineKey, const std::optional<QString> &part,
                    int episodeNumber);
// The episode after `part` on the line, the first when `part` is not on it;
// none after the last, or without a line or episodes.
std::optional<QString> nextPartOf(const VideoInfo &video, const QString &part, const QString &lineKey);
// The first run of decimal digits as a number.
std::optional<qint64> firstNumberOf(const QString &text);
// The title's last watched second when it names this line and episode (an
// empty line or episode in it matches anything) and is 5 or more; else 0.
qint64 historyStartSeconds(const VideoInfo &video, const QString &line, const QString &part);
// None while the page waits for the detail, or without id, line or episode.
std::optional<PlayRequest> buildPlayRequest(const PlayTarget &target);
// The same key the player view gives the request (id|line|part).
QString playTargetKey(const PlayTarget &target);

} // namespace tavik
