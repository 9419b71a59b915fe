#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace tavik::bench {

// Reply texts shaped like the two comment sources: the outside service's
// {"cid","p","m"} list and the video service's rows whose "content" member is
// itself a JSON text. Texts mix simplified and traditional characters, with
// a few line breaks and duplicates, as real episodes have.
struct GeneratedReplies {
    std::string external; // bare [...] list of the outside service
    std::string internal; // {"data":{"list":[...]}} of the video service
    std::size_t externalCount = 0;
    std::size_t internalCount = 0;
};

GeneratedReplies generateDanmakuReplies(std::size_t total, std::uint32_t seed = 7);

} // namespace tavik::bench
