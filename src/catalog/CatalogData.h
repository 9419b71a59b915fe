#pragma once

#include "LoadFailure.h"
#include "models/CatalogModels.h"

#include <QList>

#include <optional>

// The finished results of the catalogue loaders, as the caches keep them.
namespace tavik {

// The home page's content: hero banners and hot titles, which fail together.
struct HomeDashboardData {
    QList<VideoInfo> banners;
    QList<VideoInfo> hot;
    LoadFailure error;

    bool operator==(const HomeDashboardData &) const = default;
};

// A channel page's content; every list that loaded is kept beside the first
// failure.
struct ChannelPageData {
    QList<VideoInfo> banners;
    QList<VideoInfo> hot;
    QList<VideoInfo> newest;
    QList<VideoInfo> bestRated;
    std::optional<ChannelOptions> options;
    LoadFailure error;

    bool operator==(const ChannelPageData &) const = default;
};

// The filter page's channel list and the chosen channel's filter options.
struct FilterData {
    QList<Channel> channels;
    std::optional<ChannelOptions> options;
    LoadFailure error;

    bool operator==(const FilterData &) const = default;
};

} // namespace tavik
