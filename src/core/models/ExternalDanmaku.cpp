#include "ExternalDanmaku.h"

namespace tavik {

ExternalAnime parseExternalAnime(const Json &o)
{
    ExternalAnime a;
    a.id = readFirstInt(o, {"animeId", "bangumiId", "id"});
    a.title = readFirstText(o, {"animeTitle", "title", "name"});
    a.type = readFirstText(o, {"typeDescription", "type"});
    a.episodeCount = readFirstInt(o, {"episodeCount", "episodes", "total"});
    return a;
}

ExternalEpisode parseExternalEpisode(const Json &o)
{
    ExternalEpisode e;
    e.id = readFirstInt(o, {"episodeId", "id"});
    e.title = readFirstText(o, {"episodeTitle", "title", "name"});
    e.number = readFirstText(o, {"episodeNumber", "number", "sort"});
    return e;
}

} // namespace tavik
