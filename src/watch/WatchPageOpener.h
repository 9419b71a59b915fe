#pragma once

#include "models/CatalogModels.h"

#include <functional>
#include <optional>

namespace tavik {

// What opening a title's watch page asks for: the card's, banner's or
// history row's data, and the requested line and episode when known.
struct WatchPageRequest {
    VideoInfo video;
    std::optional<QString> line;
    std::optional<int> episodeNumber;
    std::optional<QString> episodeName;
};

using WatchPageOpener = std::function<void(const WatchPageRequest &)>;

// The one way every screen opens a title: the registered opener pushes the
// watch page's route above the shell. Until one is registered a request is
// only written to the diagnostics.
void setWatchPageOpener(WatchPageOpener opener);
bool hasWatchPageOpener();
void openWatchPage(const VideoInfo &video, std::optional<QString> line = std::nullopt,
                   std::optional<int> episodeNumber = std::nullopt, std::optional<QString> episodeName = std::nullopt);

} // namespace tavik
