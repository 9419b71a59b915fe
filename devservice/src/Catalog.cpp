/*
 * Loads the demo catalogue from a folder of JSON files into typed records and finds them again by
 * id. Catalog::get reads the files one after another, fills in the placeholders, builds the id
 * indexes and caches the finished object per folder under a mutex. From then on the object is
 * handed out as const. The indexes hold positions in the vectors and the lookups return pointers
 * into them, so the vectors must not change after index() has run.
 */
#include "Catalog.h"

#include "Payload.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>

namespace devservice {

namespace {

// Both failures, a file that does not open and text that does not parse, end as a runtime_error
// with the path in it.
Json readJsonFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read catalogue file " + path);
    std::stringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const std::exception &e) {
        throw std::runtime_error("catalogue file " + path + " is not valid JSON: " + e.what());
    }
}

// Cuts each group of three bytes, 24 bits, into four 6-bit table positions: "Man" gives 19, 22, 5,
// 46 and so "TWFu".
std::string base64(const std::string &bytes)
{
    static const char *table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter where char is signed: a byte from 0x80 up would otherwise turn negative
        // and spill ones into the higher bits.
        const uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += table[(n >> 6) & 63];
        out += table[n & 63];
    }
    // Here i points at what the loop left over. One byte gives two characters and "==" ("M"
    // becomes "TQ=="), two bytes give three and "=", and none adds nothing.
    if (i + 1 == bytes.size()) {
        const uint32_t n = uint8_t(bytes[i]) << 16;
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += table[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

// Drops blank pieces but keeps order and duplicates: "a, ,b" gives "a" and "b".
std::vector<std::string> splitComma(const std::string &text)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string piece;
    while (std::getline(in, piece, ',')) {
        piece = trim(piece);
        if (!piece.empty())
            out.push_back(piece);
    }
    return out;
}

// Only the id is mandatory, because the title index is keyed by it; other absent fields fall back
// to a default.
TitleData readTitle(const Json &entry)
{
    TitleData t;
    // The whole entry is kept since commands also read fields that are not copied out, such as
    // "actor" and "director" in searchVideo.
    t.entry = entry;
    t.id = firstText(entry, {"id"});
    if (t.id.empty())
        throw std::runtime_error("videos.json: a title without id");
    t.name = firstText(entry, {"name"});
    t.channel = firstInt(entry, {"channel"});
    t.type = firstText(entry, {"type"});
    t.area = firstText(entry, {"area"});
    t.year = firstText(entry, {"year"});
    t.remark = firstText(entry, {"continu"});
    t.score = entry.value("gold", 0.0);
    t.hits = firstInt(entry, {"hits"});
    t.addtime = firstText(entry, {"addtime"});
    t.weight = firstInt(entry, {"weight"});
    t.charge = firstInt(entry, {"ischarge"}) != 0;
    t.homeBanner = entry.value("home_banner", false);
    t.hotDanmaku = entry.value("hot_danmaku", false);
    for (const auto &line : entry.value("parts", Json::array())) {
        PlayLineData l;
        l.play = line.value("play", "");
        // A line without a display name shows its play key.
        l.label = line.value("play_zh", l.play);
        l.form = line.value("form", "list");
        for (const auto &p : line.value("part", Json::array()))
            l.parts.push_back(p.get<std::string>());
        t.lines.push_back(std::move(l));
    }
    // Needs a named variable: items() only refers to the object, and a temporary would be gone
    // before the loop body runs.
    const Json media = entry.value("media", Json::object());
    for (const auto &[part, clip] : media.items())
        t.media[part] = clip.get<std::string>();
    for (const auto &clip : entry.value("hls", Json::array()))
        t.hls.insert(clip.get<std::string>());
    return t;
}

// Builds the episodes from a count, as the file does not list them one by one. Titles and comment
// numbers come from optional lists, with a common default for the rest.
ExternalAnimeData readAnime(const Json &entry)
{
    ExternalAnimeData a;
    a.entry = entry;
    a.id = firstInt(entry, {"animeId", "bangumiId", "id"});
    a.title = firstText(entry, {"animeTitle", "title", "name"});
    const int count = static_cast<int>(firstInt(entry, {"episodes"}));
    const int perEpisode = static_cast<int>(firstInt(entry, {"comments_per_episode"}));
    const Json overrides = entry.value("overrides", Json::object());
    const Json titles = entry.value("episode_titles", Json::array());
    const std::string prefix = entry.value("episode_title_prefix", "第{n}话");
    for (int n = 1; n <= count; ++n) {
        ExternalEpisodeData e;
        // Anime 12, episode 3 gets id 12003. Ids stay distinct between animes as long as none has
        // more than 1000 episodes.
        e.id = a.id * 1000 + n;
        e.number = n;
        // Explicit titles cover the first episodes, the pattern covers the others: "第{n}话" becomes
        // "第5话" for n = 5. A pattern without "{n}" is used as it stands.
        if (static_cast<size_t>(n - 1) < titles.size()) {
            e.title = titles[n - 1].get<std::string>();
        } else {
            e.title = prefix;
            if (const auto pos = e.title.find("{n}"); pos != std::string::npos)
                e.title.replace(pos, 3, std::to_string(n));
        }
        e.comments = perEpisode;
        // Overrides are keyed by the episode number written as text, such as "3".
        if (const auto it = overrides.find(std::to_string(n)); it != overrides.end())
            e.comments = it->get<int>();
        a.episodes.push_back(std::move(e));
    }
    return a;
}

} // namespace

// The pointer leads into this title's own list and lives as long as the title. If a play key
// occurs twice, the first line wins.
const PlayLineData *TitleData::line(const std::string &play) const
{
    for (const auto &l : lines) {
        if (l.play == play)
            return &l;
    }
    return nullptr;
}

bool TitleData::hasEpisode(const std::string &play, const std::string &part) const
{
    const PlayLineData *l = line(play);
    // An unknown play key gives a null line and ends the test before it is dereferenced.
    return l && std::find(l->parts.begin(), l->parts.end(), part) != l->parts.end();
}

std::vector<std::string> TitleData::types() const
{
    return splitComma(type);
}

std::string TitleData::clipFor(const std::string &part, const std::string &fallback) const
{
    const auto it = media.find(part);
    // An episode without a clip of its own gets the caller's fallback.
    return it == media.end() ? fallback : it->second;
}

std::string foldTitle(const std::string &text)
{
    // ASCII is lower-cased; the full-width brackets and the colon are dropped as well.
    static const char *const dropped[] = {"【", "】", "（", "）", "：", "·", "　"};
    std::string s = text;
    for (const char *d : dropped) {
        const std::string token(d);
        // Goes on at the same position, because the erase moves the following text there. These
        // characters take several bytes in UTF-8, so they are removed as whole tokens before the
        // loop below looks at single bytes.
        for (auto pos = s.find(token); pos != std::string::npos; pos = s.find(token, pos))
            s.erase(pos, token.size());
    }
    std::string out;
    // Unsigned, because std::tolower is undefined for negative values other than EOF. Bytes from
    // 0x80 up are copied as they are, which keeps UTF-8 intact: "Re:Zero - 2" becomes "rezero2".
    for (unsigned char c : s) {
        if (c == ' ' || c == '\t' || c == '-' || c == '_' || c == '[' || c == ']' || c == '(' || c == ')'
            || c == ':')
            continue;
        out += static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    }
    return out;
}

// The folder alone is the cache key, so mediaDir and the placeholders count only for the load that
// fills the entry. If that load throws, nothing is cached and the next call reads the files again.
std::shared_ptr<const Catalog> Catalog::get(const std::string &dir, const std::string &mediaDir,
    const Placeholders &placeholders)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const Catalog>> loaded;
    // Held during the whole load, so a second thread waits for the finished object and does not
    // read the same folder again.
    std::lock_guard lock(mutex);
    if (const auto it = loaded.find(dir); it != loaded.end())
        return it->second;

    auto catalog = std::make_shared<Catalog>();
    auto read = [&](const char *name) {
        Json doc = readJsonFile(dir + "/" + name);
        // Done before any field is copied out, so the typed records and the stored JSON both carry
        // the filled-in text.
        substitutePlaceholders(doc, placeholders);
        return doc;
    };
    const Json channels = read("channels.json");
    for (const auto &c : channels.at("channels")) {
        ChannelData ch;
        ch.id = firstInt(c, {"id"});
        ch.name = firstText(c, {"name"});
        ch.oid = firstInt(c, {"oid"});
        // "text" and "numbers" select special reply shapes in getChannelDetail; this default ends
        // in its plain list branch.
        ch.optionsForm = c.value("options_form", "lists");
        ch.hidden = c.value("hidden", false);
        catalog->channels.push_back(std::move(ch));
    }
    const Json videos = read("videos.json");
    for (const auto &v : videos.at("videos"))
        catalog->titles.push_back(readTitle(v));
    catalog->account = read("account.json");
    catalog->community = read("community.json");
    catalog->app = read("app.json");
    const Json external = read("external.json");
    for (const auto &a : external.at("animes"))
        catalog->animes.push_back(readAnime(a));
    const Json media = read("media.json");
    catalog->clipSeconds = media.value("clip_seconds", 90);
    catalog->defaultClip = media.value("default_clip", "demo");
    for (const auto &clip : media.value("clips", Json::array()))
        catalog->clips.insert(clip.value("name", ""));
    for (const auto &c : media.value("captchas", Json::array())) {
        CaptchaData captcha;
        captcha.answer = c.value("answer", "");
        std::ifstream in(mediaDir + "/img/" + c.value("file", ""), std::ios::binary);
        // A picture that cannot be read does not stop the load; the captcha stays in the list with
        // an empty image.
        if (in) {
            std::stringstream bytes;
            bytes << in.rdbuf();
            captcha.image = "data:image/png;base64," + base64(bytes.str());
        }
        catalog->captchas.push_back(std::move(captcha));
    }
    // Must follow the loading of titles and animes, as it records their final positions.
    catalog->index();
    loaded.emplace(dir, catalog);
    return catalog;
}

// Later entries overwrite earlier ones, so with a duplicate id the last record is the one found.
void Catalog::index()
{
    for (size_t i = 0; i < titles.size(); ++i)
        m_titleIndex[titles[i].id] = i;
    for (size_t i = 0; i < animes.size(); ++i) {
        m_animeIndex[animes[i].id] = i;
        for (size_t k = 0; k < animes[i].episodes.size(); ++k)
            m_episodeIndex[animes[i].episodes[k].id] = {i, k};
    }
}

const TitleData *Catalog::title(const std::string &id) const
{
    const auto it = m_titleIndex.find(trim(id));
    return it == m_titleIndex.end() ? nullptr : &titles[it->second];
}

// A hidden channel is treated like an unknown one, so asking for its detail fails.
const ChannelData *Catalog::channel(int64_t id) const
{
    for (const auto &c : channels) {
        if (c.id == id && !c.hidden)
            return &c;
    }
    return nullptr;
}

const ExternalAnimeData *Catalog::anime(int64_t id) const
{
    const auto it = m_animeIndex.find(id);
    return it == m_animeIndex.end() ? nullptr : &animes[it->second];
}

const ExternalEpisodeData *Catalog::episode(int64_t id) const
{
    const auto it = m_episodeIndex.find(id);
    // The first number is the position of the anime, the second that of the episode within it.
    return it == m_episodeIndex.end() ? nullptr : &animes[it->second.first].episodes[it->second.second];
}

} // namespace devservice
