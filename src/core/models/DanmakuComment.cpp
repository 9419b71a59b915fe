#include "DanmakuComment.h"

#include "JsonReaders.h"

#include <QHash>

#include <algorithm>
#include <charconv>

namespace tavik {

DanmakuComment::DanmakuComment(QString id_, std::int64_t timeMs_, QString text_, int color_, int mode_,
                               QString source_)
    : id(std::move(id_)), timeMs(timeMs_), text(std::move(text_)), color(color_), mode(mode_),
      source(std::move(source_))
{
    // One allocation: the key is formed for every comment a reply carries.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, timeMs).ptr;
    const qsizetype timeLength = end - digits;
    m_key.resize(source.size() + id.size() + timeLength + text.size() + 3);
    QChar *out = m_key.data();
    const auto put = [&out](const QString &s) {
        std::copy_n(s.constData(), s.size(), out);
        out += s.size();
    };
    put(source);
    *out++ = u'|';
    put(id);
    *out++ = u'|';
    for (const char *c = digits; c != end; ++c)
        *out++ = QLatin1Char(*c);
    *out++ = u'|';
    put(text);
}

bool DanmakuComment::operator==(const DanmakuComment &other) const
{
    return id == other.id && timeMs == other.timeMs && text == other.text && color == other.color
        && mode == other.mode && source == other.source;
}

bool isDanmakuListCommand(const QString &command, const nlohmann::ordered_json &payload)
{
    if (command == QLatin1String("danmaku.get_external_comments"))
        return true;
    if (command != QLatin1String("video.danmaku") || !payload.is_object())
        return false;
    const auto it = payload.find("type");
    return it != payload.end() && it->is_string() && it->get_ref<const std::string &>() == "get";
}

DanmakuReplyData parseDanmakuReply(const QString &command, const nlohmann::ordered_json &payload,
                                   nlohmann::ordered_json data)
{
    if (!isDanmakuListCommand(command, payload))
        return DanmakuReplyData(std::in_place_index<0>, std::move(data));
    const QString &source = command == QLatin1String("video.danmaku") ? kDanmakuSourceInternal
                                                                        : kDanmakuSourceExternal;
    return DanmakuReplyData(std::in_place_index<1>, parseDanmakuList(data, source));
}

namespace {

// Sorts by time and keeps one comment per key. A key contains the time, so
// comments with the same key always sit in the same run of equal times once
// sorted: each run is de-duplicated on its own, with no index over the whole
// reply. The first comment of a key keeps its place and takes the members of
// the last one.
DanmakuCommentList sortAndDeduplicate(DanmakuCommentList parsed)
{
    const size_t n = parsed.size();
    std::vector<std::pair<std::int64_t, std::uint32_t>> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = {parsed[i].timeMs, static_cast<std::uint32_t>(i)};
    if (!std::is_sorted(order.begin(), order.end()))
        std::sort(order.begin(), order.end());

    constexpr size_t kSmallRun = 16;
    DanmakuCommentList out;
    out.reserve(n);
    QHash<QString, size_t> positions; // only for long runs of one time
    for (size_t runStart = 0; runStart < n;) {
        size_t runEnd = runStart + 1;
        while (runEnd < n && order[runEnd].first == order[runStart].first)
            ++runEnd;
        const size_t outStart = out.size();
        const bool longRun = runEnd - runStart > kSmallRun;
        if (longRun)
            positions.clear();
        for (size_t k = runStart; k < runEnd; ++k) {
            DanmakuComment &comment = parsed[order[k].second];
            std::optional<size_t> existing;
            if (longRun) {
                if (const auto it = positions.constFind(comment.key()); it != positions.constEnd())
                    existing = *it;
                else
                    positions.insert(comment.key(), out.size());
            } else {
                for (size_t j = outStart; j < out.size() && !existing; ++j) {
                    if (out[j].key() == comment.key())
                        existing = j;
                }
            }
            if (existing)
                out[*existing] = std::move(comment);
            else
                out.push_back(std::move(comment));
        }
        runStart = runEnd;
    }
    return out;
}

} // namespace

DanmakuCommentList parseDanmakuList(const nlohmann::ordered_json &data, const QString &source)
{
    const Json &items = extractItemList(data);
    DanmakuCommentList parsed;
    parsed.reserve(items.size());
    for (const Json &item : items) {
        if (!item.is_object())
            continue;
        std::optional<DanmakuComment> comment = tryParseDanmakuComment(item, source);
        // A comment without a finite time is dropped alone: the rest of the
        // episode's comments are still good.
        if (comment && !comment->text.isEmpty())
            parsed.push_back(std::move(*comment));
    }
    return sortAndDeduplicate(std::move(parsed));
}

DanmakuCommentList toDanmakuCommentList(const DanmakuReplyData &value, const QString &source)
{
    if (const auto *list = std::get_if<DanmakuCommentList>(&value))
        return *list;
    return parseDanmakuList(std::get<nlohmann::ordered_json>(value), source);
}

DanmakuCommentList toDanmakuCommentList(DanmakuReplyData &&value, const QString &source)
{
    if (auto *list = std::get_if<DanmakuCommentList>(&value))
        return std::move(*list);
    return parseDanmakuList(std::get<nlohmann::ordered_json>(value), source);
}

} // namespace tavik
