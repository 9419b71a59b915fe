#pragma once

#include "JsonReaders.h"

#include <QString>

#include <cstdint>

// The outside danmaku service's series and episodes.
namespace tavik {

struct ExternalAnime {
    std::int64_t id = 0;
    QString title;
    QString type; // the service's kind of work
    std::int64_t episodeCount = 0;

    // Only series with an id and a title can be matched or shown.
    bool isUsable() const { return id > 0 && !title.isEmpty(); }
    bool operator==(const ExternalAnime &) const = default;
};

struct ExternalEpisode {
    std::int64_t id = 0;
    QString title;
    QString number; // kept as text; read as a number only when needed

    bool isUsable() const { return id > 0; }
    bool operator==(const ExternalEpisode &) const = default;
};

ExternalAnime parseExternalAnime(const Json &object);
ExternalEpisode parseExternalEpisode(const Json &object);

} // namespace tavik
