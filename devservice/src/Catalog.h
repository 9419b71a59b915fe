#pragma once

#include "Json.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace devservice {

using Placeholders = std::vector<std::pair<std::string, std::string>>;

struct PlayLineData {
    std::string play;
    std::string label;
    std::string form; // how the episode list is written in replies: list, text or object
    std::vector<std::string> parts;
};

struct TitleData {
    std::string id;
    Json entry; // the catalogue entry, placeholders filled in
    std::string name;
    int64_t channel = 0;
    std::string type, area, year, remark;
    double score = 0;
    int64_t hits = 0;
    std::string addtime;
    int64_t weight = 0;
    bool charge = false;
    bool homeBanner = false;
    bool hotDanmaku = false;
    std::vector<PlayLineData> lines;
    std::map<std::string, std::string> media; // episode → clip
    std::set<std::string> hls;                // clips offered as HLS for this title

    const PlayLineData *line(const std::string &play) const;
    bool hasEpisode(const std::string &play, const std::string &part) const;
    std::vector<std::string> types() const;
    std::string clipFor(const std::string &part, const std::string &fallback) const;
};

struct ChannelData {
    int64_t id = 0;
    std::string name;
    int64_t oid = 0;
    std::string optionsForm;
    bool hidden = false;
};

struct ExternalEpisodeData {
    int64_t id = 0;
    int number = 0;
    std::string title;
    int comments = 0;
};

struct ExternalAnimeData {
    int64_t id = 0;
    std::string title;
    Json entry;
    std::vector<ExternalEpisodeData> episodes;
};

struct CaptchaData {
    std::string answer;
    std::string image; // data address with Base64 PNG, empty when the picture is missing
};

// The demo catalogue, read once per folder and then shared read-only by every
// service object and thread.
class Catalog {
public:
    // Throws std::runtime_error naming the broken file.
    static std::shared_ptr<const Catalog> get(const std::string &dir, const std::string &mediaDir,
        const Placeholders &placeholders);

    std::vector<ChannelData> channels;
    std::vector<TitleData> titles;
    Json account;
    Json community;
    Json app;
    std::vector<ExternalAnimeData> animes;
    std::vector<CaptchaData> captchas;
    std::set<std::string> clips;
    std::string defaultClip;
    int clipSeconds = 90;

    const TitleData *title(const std::string &id) const;
    const ChannelData *channel(int64_t id) const;
    const ExternalAnimeData *anime(int64_t id) const;
    const ExternalEpisodeData *episode(int64_t id) const;

private:
    void index();
    std::map<std::string, size_t> m_titleIndex;
    std::map<int64_t, size_t> m_animeIndex;
    std::map<int64_t, std::pair<size_t, size_t>> m_episodeIndex;
};

// Folds a title for matching: lower case without blanks, dashes and brackets.
std::string foldTitle(const std::string &text);

} // namespace devservice
