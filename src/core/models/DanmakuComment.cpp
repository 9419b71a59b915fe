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

namespace {

bool byTime(const DanmakuComment &a, const DanmakuComment &b)
{
    return a.timeMs < b.timeMs;
}

} // namespace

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

// Open-addressing index of comments by key: no allocation per comment, and
// the keys are compared in place in the comment list (only when their hashes
// agree).
class KeyIndex {
public:
    explicit KeyIndex(size_t expected)
    {
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        m_slots.assign(capacity, Slot{});
    }

    // The position of the comment with this key, or none after remembering
    // `position` for it.
    std::optional<size_t> findOrInsert(const DanmakuCommentList &comments, const QString &key, size_t position)
    {
        if (m_used * 2 >= m_slots.size())
            grow();
        const size_t hash = qHash(key);
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot &slot = m_slots[at];
            if (slot.entry == 0) {
                slot = {static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(position + 1)};
                ++m_used;
                return std::nullopt;
            }
            if (slot.hash == static_cast<std::uint32_t>(hash) && comments[slot.entry - 1].key() == key)
                return slot.entry - 1;
        }
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0; // position + 1; 0 is a free slot
    };

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.entry == 0)
                continue;
            // The stored hash is the low half of the full one; at these sizes
            // the mask only needs those bits.
            size_t at = slot.hash & mask;
            while (m_slots[at].entry != 0)
                at = (at + 1) & mask;
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

} // namespace

DanmakuCommentList parseDanmakuList(const nlohmann::ordered_json &data, const QString &source)
{
    const Json &items = extractItemList(data);
    DanmakuCommentList comments;
    comments.reserve(items.size());
    // One comment per key, in first-seen order; a later duplicate replaces the stored one.
    KeyIndex index(items.size());
    for (const Json &item : items) {
        if (!item.is_object())
            continue;
        std::optional<DanmakuComment> comment = tryParseDanmakuComment(item, source);
        // A comment without a finite time is dropped alone: the rest of the
        // episode's comments are still good.
        if (!comment || comment->text.isEmpty())
            continue;
        if (const auto existing = index.findOrInsert(comments, comment->key(), comments.size()))
            comments[*existing] = std::move(*comment);
        else
            comments.push_back(std::move(*comment));
    }
    if (std::is_sorted(comments.begin(), comments.end(), byTime))
        return comments;
    // Sorting small (time, position) pairs and moving each comment once is
    // cheaper than swapping whole comments around.
    std::vector<std::pair<std::int64_t, std::uint32_t>> order(comments.size());
    for (size_t i = 0; i < comments.size(); ++i)
        order[i] = {comments[i].timeMs, static_cast<std::uint32_t>(i)};
    std::sort(order.begin(), order.end());
    // Apply the permutation in place, one cycle at a time.
    constexpr std::uint32_t kDone = UINT32_MAX;
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start].second == kDone || order[start].second == start) {
            order[start].second = kDone;
            continue;
        }
        DanmakuComment carried = std::move(comments[start]);
        size_t at = start;
        while (order[at].second != start) {
            const size_t from = order[at].second;
            comments[at] = std::move(comments[from]);
            order[at].second = kDone;
            at = from;
        }
        comments[at] = std::move(carried);
        order[at].second = kDone;
    }
    return comments;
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
