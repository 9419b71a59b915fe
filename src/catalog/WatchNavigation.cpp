#include "WatchNavigation.h"

#include <QLoggingCategory>
#include <QQmlEngine>

namespace tavik {

namespace {
Q_LOGGING_CATEGORY(lcWatchNavigation, "tavik.catalog.watch", QtInfoMsg)

WatchPageOpener &opener()
{
    static WatchPageOpener current;
    return current;
}
} // namespace

void setWatchPageOpener(WatchPageOpener next) { opener() = std::move(next); }

void openWatchPage(const VideoInfo &video, std::optional<QString> line, std::optional<int> episodeNumber,
                   std::optional<QString> episodeName)
{
    WatchPageRequest request{video, std::move(line), episodeNumber, std::move(episodeName)};
    if (const WatchPageOpener &open = opener()) {
        open(request);
        return;
    }
    qCInfo(lcWatchNavigation).noquote() << "openWatchPage id=" + video.id << "name=" + video.name
                                        << "(no watch page yet)";
}

WatchNavigation *WatchNavigation::create(QQmlEngine *, QJSEngine *)
{
    static WatchNavigation *navigation = new WatchNavigation;
    QQmlEngine::setObjectOwnership(navigation, QQmlEngine::CppOwnership);
    return navigation;
}

void WatchNavigation::open(const VideoView &video) { openWatchPage(video.video); }

} // namespace tavik
