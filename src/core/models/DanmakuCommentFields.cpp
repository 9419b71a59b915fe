/*
 * Sorts the members of a bullet comment into a fixed table of slots and reads its "content", which
 * may be an object, a JSON text or a plain text. Members holds pointers, not copies, so the JSON
 * it was built from must outlive it. Content points its slots into the caller's object, into its
 * own `values` or into its own `decoded`, or keeps the text in plainText. A JSON text goes through
 * a streaming pass first and is decoded in full only when a needed member holds a container.
 */
#include "DanmakuCommentFields.h"

namespace tavik::danmaku_fields {

// Switching on the length first leaves at most a few names to compare. The match is exact, so
// "Color" gives -1. A new Key needs a case here under the length of its name, and one in
// Content::valueIndexOf if it is to be read from a "content" text.
int keyIndex(std::string_view k)
{
    switch (k.size()) {
    case 1:
        switch (k[0]) {
        case 'p': return kP;
        case 'm': return kM;
        case 't': return kT;
        case 'c': return kC;
        default: return -1;
        }
    case 2: return k == "id" ? kId : -1;
    case 3: return k == "cid" ? kCid : -1;
    case 4:
        if (k == "text") return kText;
        if (k == "time") return kTime;
        if (k == "type") return kType;
        if (k == "mode") return kMode;
        return -1;
    case 5: return k == "color" ? kColor : -1;
    case 6: return k == "timeMs" ? kTimeMsCamel : -1;
    case 7:
        if (k == "content") return kContent;
        if (k == "message") return kMessage;
        if (k == "comment") return kComment;
        if (k == "danmaku") return kDanmaku;
        if (k == "time_ms") return kTimeMs;
        return -1;
    case 8: return k == "progress" ? kProgress : -1;
    case 9:
        if (k == "commentId") return kCommentId;
        if (k == "timePoint") return kTimePointCamel;
        return -1;
    case 10: return k == "time_point" ? kTimePoint : -1;
    case 11: return k == "overlay_key" ? kOverlayKey : -1;
    default: return -1;
    }
}

// One shared null lets Members::operator[] return a reference for an empty slot too.
const Json &nullJson()
{
    static const Json value;
    return value;
}

Members::Members(const Json &object)
{
    if (!object.is_object())
        return;
    for (const auto &member : object.get_ref<const Json::object_t &>()) {
        const int i = keyIndex(member.first);
        // If a name occurs twice, the first member keeps the slot.
        if (i >= 0 && !slot[size_t(i)])
            slot[size_t(i)] = &member.second;
    }
}

// Null members and texts that are blank after trimming count as absent: with "text" holding " "
// and "m" holding "hi", the keys {kText, kM} give "hi".
QString Members::firstText(std::initializer_list<Key> keys) const
{
    for (const Key k : keys) {
        if (!slot[k] || slot[k]->is_null())
            continue;
        QString text = trimText(jsonTextForm(*slot[k]));
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// Zero means "keep looking", but a negative number ends the search, so callers that need a
// positive value test for it themselves.
std::int64_t Members::firstInt(std::initializer_list<Key> keys) const
{
    for (const Key k : keys) {
        if (const std::int64_t v = slot[k] ? readInt(*slot[k]) : 0)
            return v;
    }
    return 0;
}

double Members::firstDouble(std::initializer_list<Key> keys) const
{
    for (const Key k : keys) {
        const double v = slot[k] ? readDouble(*slot[k]) : 0;
        if (v != 0) // NaN is not equal to 0 and wins too
            return v;
    }
    return 0;
}

// A number, array or null as "content" leaves everything empty, so later reads give an empty text
// or 0 and the reader moves on to the comment's own members.
Content::Content(const Json &member)
{
    if (member.is_object()) {
        members = Members(member);
        return;
    }
    if (!member.is_string())
        return;
    const std::string &raw = member.get_ref<const std::string &>();
    // Usual case first: a JSON object text, read straight from its bytes.
    const size_t firstNonBlank = raw.find_first_not_of(" \t\n\r");
    if (firstNonBlank != std::string::npos && raw[firstNonBlank] == '{' && decode(raw))
        return;
    QString text = trimText(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
    // Blanks JSON does not know (U+3000, U+00A0 ...) around the object.
    if (text.startsWith(u'{') && decode(text.toStdString()))
        return;
    // A null plainText tells firstText to use the members, so a blank text must be stored as empty
    // but not null.
    plainText = text.isNull() ? QString(QLatin1String("")) : std::move(text);
}

namespace {

// Reads a "content" JSON text straight into the few members the reader
// needs, without building the object: same parser, same strictness as a full
// decode. A needed member holding a container asks for the full decode
// instead (its text form is the container's JSON).
class ContentSax {
public:
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit ContentSax(Content &target) : m_target(target) {}

    bool needsFullDecode = false;
    bool topLevelObject = false;

    bool null() { return store(Json()); }
    bool boolean(bool v) { return store(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return store(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return store(Json(v)); }
    bool number_float(Json::number_float_t v, const string_t &) { return store(Json(v)); }
    bool string(string_t &v) { return store(Json(std::move(v))); }
    bool binary(binary_t &) { return store(Json()); }
    bool start_object(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    // Only names directly inside the outermost object matter. In a top-level array no name arrives
    // at this depth, so m_value stays -1 and nothing is stored.
    bool key(string_t &k)
    {
        if (m_depth == 1) {
            m_key = keyIndex(k);
            m_value = Content::valueIndexOf(m_key);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    bool store(Json &&v)
    {
        if (m_depth == 1 && m_value >= 0) {
            // A repeated member replaces the earlier one, as a full decode does.
            m_target.values[size_t(m_value)] = std::move(v);
            // The slot points into the target's own array. That stays valid because Content cannot
            // be copied.
            m_target.members.slot[size_t(m_key)] = &m_target.values[size_t(m_value)];
        }
        return true;
    }
    // Returning false stops the parse, decode then reports failure, and a text nested too deeply
    // ends up as plain text.
    bool open(bool object)
    {
        if (m_depth == 0)
            topLevelObject = object;
        else if (m_depth == 1 && m_value >= 0)
            needsFullDecode = true;
        // Deeper than any reply needs: refused, so the full decode below never recurses that far.
        return ++m_depth <= kMaxJsonDepth;
    }
    bool close()
    {
        --m_depth;
        return true;
    }

    Content &m_target;
    int m_depth = 0;
    int m_key = -1;
    int m_value = -1;
};

} // namespace

// True only when the whole text parses and its outermost value is an object. A text such as
// {"color":[1]} is parsed twice: the first pass only finds out that a needed member holds a
// container.
bool Content::decode(const std::string &json)
{
    ContentSax sax(*this);
    const bool ok = Json::sax_parse(json, &sax) && sax.topLevelObject;
    if (ok && !sax.needsFullDecode)
        return true;
    // The pass may have filled some slots before it stopped. Both are cleared, so no half-read
    // members remain after a failure or beside the full decode.
    members = Members();
    values = {};
    if (!ok)
        return false;
    decoded = parseJsonText(json);
    members = Members(decoded);
    return true;
}

} // namespace tavik::danmaku_fields
