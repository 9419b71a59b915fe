/*
 * Builds two JSON replies filled with random comments, about 70 % in the external one and the rest
 * in the internal one. One generator, seeded by the caller, feeds all draws in sequence, so the
 * same total and seed repeat the same replies, and an added or moved draw changes what follows it.
 */
#include "DanmakuReplyGenerator.h"

#include <nlohmann/json.hpp>

#include <array>
#include <vector>

namespace tavik::bench {

namespace {

const std::array<const char *, 24> kWords = {
    "好耶", "哈哈哈", "前方高能", "這集太好看了", "愛了愛了", "awsl", "名場面", "泪目", "来了来了", "233333",
    "經典", "妳好", "後面還有", "下次一定", "神作", "開心", "打卡", "OP真好听", "謝謝字幕組", "爷青回",
    "笑死", "這是什麼", "太強了", "2333"};

std::string makeText(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> word(0, int(kWords.size()) - 1);
    std::uniform_int_distribution<int> count(1, 4);
    std::uniform_int_distribution<int> breakChance(0, 49);
    std::string text;
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
        // About one joint in 50 is a line break, so that some texts span lines.
        if (i > 0)
            text += breakChance(rng) == 0 ? "\r\n" : " ";
        text += kWords[size_t(word(rng))];
    }
    return text;
}

} // namespace

GeneratedReplies generateDanmakuReplies(std::size_t total, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> seconds(0.0, 1440.0);
    std::uniform_int_distribution<int> colorPick(0, 9);
    std::uniform_int_distribution<int> modePick(0, 9);
    std::uniform_int_distribution<int> duplicate(0, 99);
    const std::array<int, 4> colors = {0xFFFFFF, 0xFF0000, 0x00FF00, 0xFFFF00};

    GeneratedReplies out;
    out.externalCount = total * 7 / 10; // outside episodes carry most comments
    // The remainder keeps the sum exact: a total of 1001 gives 700 and 301.
    out.internalCount = total - out.externalCount;

    nlohmann::ordered_json ext = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < out.externalCount; ++i) {
        // About one entry in 100 repeats the one before it, cid included, and still counts towards
        // externalCount. The test of i keeps back() off an empty array.
        if (i > 0 && duplicate(rng) == 0) {
            ext.push_back(ext.back());
            continue;
        }
        // The second draw happens only when the first misses: about 10 % get 5, 9 % get 4 and 81 %
        // get 1.
        const int mode = modePick(rng) == 0 ? 5 : (modePick(rng) == 0 ? 4 : 1);
        const int color = colorPick(rng) < 7 ? 0xFFFFFF : colors[size_t(colorPick(rng)) % colors.size()];
        char p[64];
        // The color goes in as a decimal number, 0xFF0000 as 16711680, whereas the internal reply
        // writes it as #ff0000.
        std::snprintf(p, sizeof p, "%.2f,%d,%d,%llu", seconds(rng), mode, color,
                      static_cast<unsigned long long>(1700000000 + i));
        ext.push_back({{"cid", 1000000 + i}, {"p", p}, {"m", makeText(rng)}});
    }
    out.external = ext.dump();

    nlohmann::ordered_json in = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < out.internalCount; ++i) {
        char color[16];
        std::snprintf(color, sizeof color, "#%06x", colors[size_t(colorPick(rng)) % colors.size()]);
        // This object is stored as a string inside the entry, so a reader has to parse JSON twice.
        const nlohmann::ordered_json content = {
            {"content", makeText(rng)}, {"color", color}, {"mode", modePick(rng) == 0 ? 2 : 0}};
        in.push_back({{"id", 500000 + i},
                      {"uid", 90000 + (i % 977)},
                      {"time_point", static_cast<std::int64_t>(seconds(rng) * 1000)},
                      {"content", content.dump()},
                      {"created_at", "2024-03-05 07:08:09"}});
    }
    out.internal = nlohmann::ordered_json{{"code", 0}, {"data", {{"total", in.size()}, {"list", in}}}}.dump();
    return out;
}

} // namespace tavik::bench
