/*
 * Keeps one process-wide callback and passes each request to open a title on to it, or logs the
 * title's id when none is set.
 */
#include "WatchPageOpener.h"

#include <QLoggingCategory>

namespace tavik {

namespace {
Q_LOGGING_CATEGORY(lcWatchOpen, "tavik.watch.open", QtInfoMsg)

WatchPageOpener &opener()
{
    // Constructed on first use, so a registration made during static initialisation still finds it
    // ready.
    static WatchPageOpener current;
    return current;
}
} // namespace

void setWatchPageOpener(WatchPageOpener next) { opener() = std::move(next); }

bool hasWatchPageOpener() { return static_cast<bool>(opener()); }

void openWatchPage(const VideoInfo &video, std::optional<QString> line, std::optional<int> episodeNumber,
                   std::optional<QString> episodeName)
{
    WatchPageRequest request{video, std::move(line), episodeNumber, std::move(episodeName)};
    if (const WatchPageOpener &open = opener()) {
        open(request);
        return;
    }
    qCInfo(lcWatchOpen).noquote() << "openWatchPage id=" + video.id << "(no watch page route)";
}

} // namespace tavik
