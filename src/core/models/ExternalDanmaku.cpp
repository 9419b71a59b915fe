/*
 * Builds the outside danmaku service's series and episodes from JSON objects, trying several
 * member names for each field in order. An id that cannot be read stays 0, which isUsable()
 * rejects.
 */
#include "ExternalDanmaku.h"

#include "ServiceText.h"

namespace tavik {

ExternalAnime parseExternalAnime(const Json &o)
{
    ExternalAnime a;
    // An "animeId" of 0 counts as absent, so "bangumiId" is tried next.
    a.id = readFirstInt(o, {"animeId", "bangumiId", "id"});
    a.title = clipServiceName(readFirstText(o, {"animeTitle", "title", "name"}));
    a.type = clipServiceName(readFirstText(o, {"typeDescription", "type"}));
    a.episodeCount = readFirstInt(o, {"episodeCount", "episodes", "total"});
    return a;
}

ExternalEpisode parseExternalEpisode(const Json &o)
{
    ExternalEpisode e;
    e.id = readFirstInt(o, {"episodeId", "id"});
    e.title = clipServiceName(readFirstText(o, {"episodeTitle", "title", "name"}));
    e.number = readFirstText(o, {"episodeNumber", "number", "sort"});
    return e;
}

} // namespace tavik
