/*
 * Converts the service's JSON into titles, play lines, watch positions, history rows and channels,
 * and merges a list title with its detail reply. Lists are taken from a reply by extractItemList,
 * and each row is parsed on its own; rows that are not objects or have no id are dropped. Texts
 * are clipped while parsing, whereas ids and image addresses are kept as read. Missing values
 * become defaults such as empty text, 0 or kUnknownVideoName, and mergeVideoDetail relies on those
 * defaults to tell which fields the detail left out.
 */
#include "CatalogModels.h"

#include "ServiceText.h"

#include <QHash>

#include <array>
#include <cmath>

namespace tavik {

namespace {

// Start and end colour of each gradient, as opaque ARGB. Adding or removing a row changes which
// gradient most seeds get, because the index is a remainder by the row count.
constexpr std::array<PlaceholderColors, 6> kPlaceholderRows = {{
    {0xFF41203A, 0xFFB3393E},
    {0xFF253E4A, 0xFF7BA59D},
    {0xFF18243A, 0xFF6E78D7},
    {0xFF273C2F, 0xFFB18A45},
    {0xFF193632, 0xFF48A081},
    {0xFF162843, 0xFF2D74C4},
}};

// Returns a reference to one of its arguments, so the result must be copied before a temporary
// argument dies.
const QString &pickText(const QString &preferred, const QString &fallback)
{
    return preferred.isEmpty() ? fallback : preferred;
}

} // namespace

qint64 watchSeconds(qint64 n)
{
    if (n <= 0)
        return 0;
    // Up to 9999 the value is taken as seconds. From 10000 on it is milliseconds: 10000 gives 10,
    // 12499 gives 12 and 12500 gives 13.
    if (n < 10000)
        return n;
    // Milliseconds, rounded half away from zero without overflowing.
    return n / 1000 + (n % 1000 >= 500 ? 1 : 0);
}

// Pieces are trimmed and blank ones dropped, so "a, ,b" gives "a" and "b".
QStringList splitCommaList(const QString &text)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    for (const QStringView piece : QStringView(text).split(u',')) {
        QString trimmed = trimText(piece.toString());
        if (!trimmed.isEmpty())
            out.append(std::move(trimmed));
    }
    return out;
}

// Takes an array or a comma-separated text. Array items are not split further: ["a,b"] gives one
// entry, while "a,b" gives two.
QStringList parseTextList(const Json &value)
{
    if (value.is_array()) {
        QStringList out;
        for (const Json &item : value) {
            if (item.is_null())
                continue;
            QString text = trimText(jsonTextForm(item));
            if (!text.isEmpty())
                out.append(std::move(text));
        }
        return out;
    }
    // An object has no sensible list form and gives an empty list.
    if (value.is_object())
        return {};
    return splitCommaList(readText(value));
}

// Takes an array of lines or a single line object; any other value gives no lines. A line without
// episodes is kept, with empty parts.
QList<PlayLine> parsePlayLines(const Json &value)
{
    QList<PlayLine> lines;
    const auto addLine = [&lines](const Json &item) {
        if (!item.is_object())
            return;
        PlayLine line;
        // Read before the label, which falls back to this value when the item names none.
        line.play = readText(jsonMember(item, "play"), QStringLiteral("line"));
        line.label = clipServiceName(readFirstText(item, {"play_zh", "playZh", "label", "name"}, line.play));
        line.parts = parseTextList(jsonMember(item, "part"));
        lines.append(std::move(line));
    };
    if (value.is_array()) {
        for (const Json &item : value)
            addLine(item);
    } else if (value.is_object()) {
        addLine(value);
    }
    return lines;
}

WatchPoint parseWatchPoint(const Json &value)
{
    WatchPoint w;
    // Anything but an object gives a point whose isSet() is false, which mergeVideoDetail treats
    // as no history.
    if (!value.is_object())
        return w;
    w.play = readFirstText(value, {"player", "play", "source"});
    w.part = readFirstText(value, {"part", "episode"});
    w.seconds = watchSeconds(readFirstInt(value, {"time_point", "timePoint", "progress"}));
    return w;
}

// The hash seed is fixed at 0, so equal texts get equal colours. A hash of 13 gives 13 % 6 = 1,
// the second row.
PlaceholderColors placeholderColorsFor(const QString &seed)
{
    // An unsigned hash needs no absolute value (which would overflow at the
    // most negative signed one).
    return kPlaceholderRows[qHash(seed, 0) % kPlaceholderRows.size()];
}

VideoInfo parseVideoInfo(const Json &o)
{
    VideoInfo v;
    v.id = readFirstText(o, {"id", "vid", "video_id"});
    v.name = clipServiceName(readFirstText(o, {"name", "vname", "title"}, kUnknownVideoName));
    v.remark = clipServiceName(readFirstText(o, {"continu", "serial", "remark"}));
    v.summary = clipServiceBody(readFirstText(o, {"content", "summary", "desc"}));
    v.type = clipServiceName(readFirstText(o, {"type", "category"}));
    v.year = clipServiceName(readFirstText(o, {"year"}));
    v.area = clipServiceName(readFirstText(o, {"area"}));
    v.director = clipServiceName(readFirstText(o, {"director"}));
    v.actor = clipServiceBody(readFirstText(o, {"actor"}));
    v.poster = readFirstText(o, {"pic", "cover", "poster"});
    v.backdrop = readFirstText(o, {"img", "backdrop"});
    v.thumbnail = readFirstText(o, {"thumbnail", "thumb"});
    v.lines = parsePlayLines(jsonMember(o, "parts"));
    v.channelId = readFirstInt(o, {"cid", "channel", "channel_id"});
    v.isCharge = readBool(jsonMember(o, "ischarge"));
    // One true flag is enough: a false "iscollect" does not stop the search, so a true "collected"
    // after it still counts.
    for (const std::string_view key : {"iscollect", "isCollect", "collect", "collected"}) {
        if (readBool(jsonMember(o, key))) {
            v.collected = true;
            break;
        }
    }
    v.score = readFirstDouble(o, {"gold", "score", "rate", "vod_gold"});
    v.commentTotal = readFirstInt(o, {"comment_total", "commentTotal", "comments_total", "comment_count", "commentCount"});
    v.history = parseWatchPoint(jsonMember(o, "history"));
    // Must follow the reading of id and name. Titles without either share the gradient of the
    // placeholder name.
    v.placeholderColors = placeholderColorsFor(v.id.isEmpty() ? v.name : v.id);
    return v;
}

QList<VideoInfo> parseVideoList(const Json &reply)
{
    QList<VideoInfo> out;
    for (const Json &item : extractItemList(reply)) {
        if (!item.is_object())
            continue;
        VideoInfo v = parseVideoInfo(item);
        // The id identifies the title, so a row without one is left out rather than shown.
        if (!v.id.isEmpty())
            out.append(std::move(v));
    }
    return out;
}

HistoryItem parseHistoryItem(const Json &o)
{
    HistoryItem h;
    // "vid" is listed before "id" here, the reverse of parseVideoInfo, so a row carrying both is
    // known by its "vid".
    h.videoId = readFirstText(o, {"vid", "id", "video_id"});
    h.name = clipServiceName(readFirstText(o, {"name", "vname", "title"}, kUnknownVideoName));
    h.poster = readFirstText(o, {"pic", "cover", "poster", "thumbnail"});
    h.remark = clipServiceName(readFirstText(o, {"continu", "serial", "remark"}));
    h.play = readFirstText(o, {"play", "player", "source"});
    h.part = readFirstText(o, {"part", "episode"});
    h.seconds = watchSeconds(readFirstInt(o, {"time_point", "timePoint", "progress"}));
    h.updatedAt = readFirstText(o, {"updated_at", "updatedAt", "update_time", "created_at", "time"});
    return h;
}

QList<HistoryItem> parseHistoryList(const Json &reply)
{
    return parseHistoryPage(reply).items;
}

HistoryPage parseHistoryPage(const Json &reply)
{
    HistoryPage page;
    const Json &list = extractItemList(reply);
    // Counted before filtering: 20 rows of which 3 have no video id give replyRows 20 and 17
    // items.
    page.replyRows = static_cast<qsizetype>(list.size());
    for (const Json &item : list) {
        if (!item.is_object())
            continue;
        HistoryItem h = parseHistoryItem(item);
        if (!h.videoId.isEmpty())
            page.items.append(std::move(h));
    }
    return page;
}

Channel parseChannel(const Json &o)
{
    Channel c;
    c.id = readInt(jsonMember(o, "id"));
    c.name = clipServiceName(readText(jsonMember(o, "name"), QStringLiteral("频道")));
    c.order = readInt(jsonMember(o, "oid"));
    return c;
}

ChannelOptions parseChannelOptions(const Json &o)
{
    ChannelOptions c;
    c.id = readInt(jsonMember(o, "id"));
    c.name = clipServiceName(readText(jsonMember(o, "name"), QStringLiteral("频道")));
    // Each filter may come as an array or as one comma-separated text; parseTextList handles both.
    c.areas = parseTextList(jsonMember(o, "areas"));
    c.types = parseTextList(jsonMember(o, "types"));
    c.years = parseTextList(jsonMember(o, "years"));
    return c;
}

// The detail wins wherever it holds a value, and the list item fills the gaps. The result starts
// from a default VideoInfo, so a field added to that struct must be merged here too or it is lost.
VideoInfo mergeVideoDetail(const VideoInfo &base, const VideoInfo &detail)
{
    VideoInfo m;
    m.id = pickText(detail.id, base.id);
    // A detail without a name reads as the placeholder name; it must not
    // replace the real name of the list item.
    m.name = detail.name == kUnknownVideoName ? base.name : pickText(detail.name, base.name);
    m.remark = pickText(detail.remark, base.remark);
    m.summary = pickText(detail.summary, base.summary);
    m.type = pickText(detail.type, base.type);
    m.year = pickText(detail.year, base.year);
    m.area = pickText(detail.area, base.area);
    m.director = pickText(detail.director, base.director);
    m.actor = pickText(detail.actor, base.actor);
    m.poster = pickText(detail.poster, base.poster);
    m.backdrop = pickText(detail.backdrop, base.backdrop);
    m.thumbnail = pickText(detail.thumbnail, base.thumbnail);
    // The lines are replaced as a whole, never combined, so episodes of the two sources do not
    // mix.
    m.lines = detail.lines.isEmpty() ? base.lines : detail.lines;
    m.channelId = detail.channelId != 0 ? detail.channelId : base.channelId;
    // A false flag looks the same as a missing one, so either side being true sets it, and a
    // detail cannot clear what the list item said.
    m.isCharge = detail.isCharge || base.isCharge;
    m.collected = detail.collected || base.collected;
    m.score = detail.score > 0 ? detail.score : base.score; // NaN is not above 0
    m.commentTotal = detail.commentTotal >= 1 ? detail.commentTotal : base.commentTotal;
    // Taken as one unit, so that line, episode and seconds belong to the same watched place.
    m.history = detail.history.isSet() ? detail.history : base.history;
    // The detail's own gradient may differ, for instance when it has no id and was seeded by its
    // name; keeping the first one stops the colours from changing when the detail arrives.
    m.placeholderColors = base.placeholderColors;
    return m;
}

} // namespace tavik
