/*
 * Shapes catalogue titles into the JSON rows of the different replies. The same facts take a
 * different form in each: an id may be a number or text, and the charge mark a number, text or a
 * boolean. The history and favourite rows also carry the time they were built, and rowVideoId
 * reads the id back out of a stored row so it can be compared with a title.
 */
#include "VideoJson.h"

namespace devservice {

namespace {

std::string joinComma(const std::vector<std::string> &parts)
{
    std::string out;
    for (const auto &p : parts)
        out += (out.empty() ? "" : ",") + p;
    return out;
}

Json numericId(const TitleData &title)
{
    // std::stoll throws both for text that is not a number and for one too large for 64 bits; in
    // either case the id goes out as text.
    try {
        return std::stoll(title.id);
    } catch (...) {
        return title.id;
    }
}

std::string scoreText(double score)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", score);
    return buf;
}

} // namespace

// A line in "text" form carries its parts as one string closed by a comma, so parts 1, 2 and 3
// become "1,2,3,". Other forms carry an array and also spell the label's key differently.
Json playLinesJson(const TitleData &title)
{
    Json lines = Json::array();
    for (const auto &line : title.lines) {
        Json l = Json::object();
        l["play"] = line.play;
        if (line.form == "text") {
            l["playZh"] = line.label;
            l["part"] = joinComma(line.parts) + ",";
        } else {
            l["play_zh"] = line.label;
            l["part"] = line.parts;
        }
        lines.push_back(std::move(l));
    }
    // A title with one line written as a bare object is how some older entries come back.
    if (title.lines.size() == 1 && title.lines.front().form == "object")
        return lines.front();
    return lines;
}

// The score is text with one decimal here, so 9 is sent as "9.0", and the year is passed on as the
// catalogue has it, or as null when it is absent.
Json listItem(const TitleData &t)
{
    return Json{{"vid", numericId(t)}, {"vname", t.name}, {"pic", t.entry.value("pic", "")},
        {"content", t.entry.value("content", "")}, {"continu", t.remark}, {"type", t.type},
        {"year", t.entry.value("year", Json())}, {"area", t.area}, {"gold", scoreText(t.score)},
        {"ischarge", t.charge ? 1 : 0}, {"cid", t.channel}, {"hits", t.hits}};
}

// Unlike listItem, this sends the id as text and the charge mark as "1" or "0".
Json bannerItem(const TitleData &t)
{
    return Json{{"vid", t.id}, {"vname", t.name}, {"img", t.entry.value("img", "")},
        {"pic", t.entry.value("pic", "")}, {"content", t.entry.value("content", "")}, {"continu", t.remark},
        {"type", t.type}, {"year", t.year}, {"ischarge", t.charge ? "1" : "0"}, {"cid", t.channel}};
}

// Here the score stays a number and the charge mark is a boolean.
Json searchItem(const TitleData &t)
{
    return Json{{"video_id", t.id}, {"title", t.name}, {"cover", t.entry.value("pic", "")},
        {"backdrop", t.entry.value("img", "")}, {"serial", t.remark}, {"desc", t.entry.value("content", "")},
        {"category", t.type}, {"year", t.year}, {"area", t.area}, {"director", t.entry.value("director", "")},
        {"actor", t.entry.value("actor", "")}, {"score", t.score}, {"channel_id", t.channel},
        {"ischarge", t.charge}};
}

Json detailItem(const TitleData &t, const Json &watchPoint, bool collected, int64_t commentTotal)
{
    Json d{{"id", t.id}, {"name", t.name}, {"remark", t.remark}, {"summary", t.entry.value("content", "")},
        {"type", t.type}, {"year", t.year}, {"area", t.area}, {"director", t.entry.value("director", "")},
        {"actor", t.entry.value("actor", "")}, {"pic", t.entry.value("pic", "")},
        {"img", t.entry.value("img", "")}, {"thumb", t.entry.value("thumbnail", "")},
        {"parts", playLinesJson(t)}, {"cid", t.channel}, {"ischarge", t.charge}, {"iscollect", collected ? 1 : 0},
        {"score", t.score}, {"commentTotal", commentTotal}, {"hits", t.hits}, {"addtime", t.addtime}};
    // Without a watch point the history key is left out altogether, so its presence alone tells
    // that there is one.
    if (!watchPoint.is_null())
        d["history"] = watchPoint;
    return d;
}

// The row is stamped with the current time, so it has to be built when the position is saved, not
// when the list is read.
Json historyRow(const TitleData &t, const std::string &play, const std::string &part, int64_t timePointMs)
{
    return Json{{"vid", numericId(t)}, {"vname", t.name}, {"pic", t.entry.value("pic", "")},
        {"continu", t.remark}, {"play", play}, {"part", part}, {"time_point", timePointMs},
        {"updated_at", formatLocalTime(nowMs())}};
}

Json favoriteRow(const TitleData &t)
{
    return Json{{"vid", numericId(t)}, {"vname", t.name}, {"pic", t.entry.value("pic", "")},
        {"continu", t.remark}, {"time", formatLocalTime(nowMs())}};
}

// Rows built here hold the id as a number where possible, yet collect compares this result with
// the text in TitleData::id. A vid of 101 therefore has to come back as "101", or removing a
// favourite would find no match.
std::string rowVideoId(const Json &row)
{
    return firstText(row, {"vid", "id", "video_id"});
}

} // namespace devservice
