#pragma once

#include "Catalog.h"
#include "Json.h"

namespace devservice {

// How titles are written in the replies of the different commands. The real
// service is not consistent across endpoints, and these keep its habits:
// lists use vid/vname, search uses video_id/title, the detail uses id/name.
Json listItem(const TitleData &title);
Json bannerItem(const TitleData &title);
Json searchItem(const TitleData &title);
Json detailItem(const TitleData &title, const Json &watchPoint, bool collected, int64_t commentTotal);
Json playLinesJson(const TitleData &title);

// Rows of the watch history and the favourites as the service stores new ones.
Json historyRow(const TitleData &title, const std::string &play, const std::string &part, int64_t timePointMs);
Json favoriteRow(const TitleData &title);
std::string rowVideoId(const Json &row);

} // namespace devservice
