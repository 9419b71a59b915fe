/*
 * Reads loosely typed JSON replies without failing on odd values. Text is checked for depth before
 * it is decoded; jsonMember then hands out members, with a shared null standing in for absent
 * ones, and the typed readers turn that null into a fallback, 0 or false. The readFirst functions
 * apply them to several names in order and take the first useful value. Shared constants are never
 * changed, and the returned references point into the caller's value or at those constants.
 */
#include "JsonReaders.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tavik {

namespace {

// Lives until the program ends, so jsonMember can return a reference even when there is no member
// to refer to.
const Json &nullJson()
{
    static const Json value;
    return value;
}

QString fromUtf8(const std::string &s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString realTextForm(double v)
{
    // JSON has no form for NaN or the infinities and the writer would give "null", so they are
    // handled before it.
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The library's number writer gives the shortest round-trip form and keeps
    // ".0" on whole values.
    return QString::fromStdString(Json(v).dump());
}

} // namespace

bool isUnicodeSpace(char16_t c)
{
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    // U+0085 falls in this range and is not white space here, although QString::trimmed() would
    // remove it.
    if (c < 0xA0)
        return false;
    switch (c) {
    case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// The result points into the caller's text and must not outlive it.
QStringView trimmedView(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isUnicodeSpace(s[begin].unicode()))
        ++begin;
    while (end > begin && isUnicodeSpace(s[end - 1].unicode()))
        --end;
    return s.sliced(begin, end - begin);
}

QString trimText(const QString &text)
{
    const QStringView v = trimmedView(text);
    // An equal length means nothing was cut, so the text is returned sharing its data instead of
    // being copied.
    if (v.size() == text.size())
        return text;
    return v.toString();
}

QString trimText(QString &&text)
{
    const QStringView v = trimmedView(text);
    if (v.size() == text.size())
        return std::move(text);
    return v.toString();
}

const Json &jsonMember(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullJson();
    // The object keeps its members in a vector; a linear walk is what a lookup costs anyway.
    for (const auto &member : object.get_ref<const Json::object_t &>()) {
        if (member.first == key)
            return member.second;
    }
    return nullJson();
}

// Works on the raw text, so the depth is known before anything is decoded. `[{"a":[1]}]` reaches
// 3. Opening and closing kinds are not matched against each other; that is left to the parser.
bool jsonTextDepthWithin(std::string_view text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets behind it are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Keeps its own stack of containers still to visit, so checking a very deep value cannot itself
// exhaust the call stack. The outermost container is level 1; a plain value passes without being
// counted.
bool jsonDepthWithin(const Json &value, int maxDepth)
{
    if (!value.is_structured())
        return true;
    std::vector<std::pair<const Json *, int>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > maxDepth)
            return false;
        for (const Json &child : *node) {
            if (child.is_structured())
                pending.emplace_back(&child, depth + 1);
        }
    }
    return true;
}

Json parseJsonText(std::string_view text, int maxDepth)
{
    if (!jsonTextDepthWithin(text, maxDepth))
        return Json(Json::value_t::discarded);
    // The last two arguments mean no callback and no exceptions: malformed text gives a discarded
    // value, just like text that is too deep.
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

QString jsonTextForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return fromUtf8(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    // Kept apart from the signed case so that values above the signed 64-bit maximum do not turn
    // negative.
    case Json::value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return realTextForm(value.get<double>());
    case Json::value_t::object:
    case Json::value_t::array:
        // dump() recurses into nested values, so the depth has to be checked first.
        if (!jsonDepthWithin(value))
            return {};
        // The replace handler puts U+FFFD in place of invalid UTF-8; the default handler would
        // throw.
        return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    default:
        return {};
    }
}

// Null and blank members are passed over, not just absent ones: with the keys "title" and "name",
// {"title": " ", "name": "A"} gives "A".
QString readFirstText(const Json &object, JsonKeys keys, const QString &fallback)
{
    if (!object.is_object())
        return fallback;
    for (const std::string_view key : keys) {
        const Json &member = jsonMember(object, key);
        if (member.is_null())
            continue;
        QString text = trimText(jsonTextForm(member));
        if (!text.isEmpty())
            return text;
    }
    return fallback;
}

// Zero means "nothing here", so a real 0 under an early name gives way to a later non-zero one:
// {"animeId": 0, "id": 7} gives 7 for those two keys. A caller cannot tell 0 from absent.
std::int64_t readFirstInt(const Json &object, JsonKeys keys)
{
    if (!object.is_object())
        return 0;
    for (const std::string_view key : keys) {
        const std::int64_t v = readInt(jsonMember(object, key));
        if (v != 0)
            return v;
    }
    return 0;
}

double readFirstDouble(const Json &object, JsonKeys keys)
{
    if (!object.is_object())
        return 0;
    for (const std::string_view key : keys) {
        const double v = readDouble(jsonMember(object, key));
        if (v != 0) // NaN is not equal to 0 and wins too
            return v;
    }
    return 0;
}

QString readText(const Json &value, const QString &fallback)
{
    if (value.is_null())
        return fallback;
    QString text = trimText(jsonTextForm(value));
    return text.isEmpty() ? fallback : text;
}

// Out-of-range numbers are clamped instead of wrapping. The real 12.9 gives 12, but the text
// "12.9" gives 0 because it does not read as an integer.
std::int64_t readInt(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const std::uint64_t u = value.get<std::uint64_t>();
        return u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                          : std::int64_t(u);
    }
    case Json::value_t::number_float:
        return truncateToInt64(value.get<double>());
    case Json::value_t::string:
        return parseIntegerText(fromUtf8(value.get_ref<const std::string &>())).value_or(0);
    default:
        return 0;
    }
}

bool readBool(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
        return value.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
        return value.get<double>() != 0;
    case Json::value_t::string: {
        const std::string &s = value.get_ref<const std::string &>();
        // Texts are not trimmed here: apart from "1" and "true" in any letter case, every text is
        // false, " true" included.
        if (s == "1")
            return true;
        // Setting bit 0x20 turns an ASCII capital into its small letter, as 'T' (0x54) into 't'
        // (0x74).
        return s.size() == 4 && (s[0] | 0x20) == 't' && (s[1] | 0x20) == 'r' && (s[2] | 0x20) == 'u'
            && (s[3] | 0x20) == 'e';
    }
    default:
        return false;
    }
}

double readDouble(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return static_cast<double>(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return static_cast<double>(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return parseRealText(fromUtf8(value.get_ref<const std::string &>())).value_or(0);
    default:
        return 0;
    }
}

// Arrays at the top level are tried before those nested in "data", so {"data": {"items": [1]},
// "list": [2]} gives [2]. An empty array also counts as found and ends the search.
const Json &extractItemList(const Json &reply)
{
    static const Json emptyList = Json::array();
    if (reply.is_array())
        return reply;
    if (!reply.is_object())
        return emptyList;
    for (const std::string_view key : {"data", "items", "list"}) {
        const Json &member = jsonMember(reply, key);
        if (member.is_array())
            return member;
    }
    const Json &data = jsonMember(reply, "data");
    if (data.is_object()) {
        for (const std::string_view key : {"items", "list"}) {
            const Json &member = jsonMember(data, key);
            if (member.is_array())
                return member;
        }
    }
    return emptyList;
}

void keepFirstListItems(Json &reply, qsizetype count)
{
    if (count < 1)
        return;
    // The list lies inside `reply` (the shared empty list is never longer
    // than a count), so it may be changed through it.
    Json &list = const_cast<Json &>(extractItemList(reply));
    // With a count of 20, a list of 50 loses its last 30 items in place; a shorter list is not
    // touched.
    if (qsizetype(list.size()) > count)
        list.erase(list.begin() + count, list.end());
}

// Text that reads as a number loses its written form: " 42 " is sent as 42 and "007" as 7, while
// "ab12" stays text.
Json toIdValue(const QString &text)
{
    const QString trimmed = trimText(text);
    if (const auto n = parseIntegerText(trimmed))
        return Json(*n);
    return Json(trimmed.toStdString());
}

// The signs are weighed in a fixed order: a non-zero "code" decides first, then a non-blank
// "status", then "success". {"code": 0, "status": "failed", "success": true} is therefore a
// failure. A reply with none of these counts as success, as do null and values that are neither
// boolean nor object.
bool isReplySuccessful(const Json &reply)
{
    if (reply.is_null())
        return true;
    if (reply.is_boolean())
        return reply.get<bool>();
    if (!reply.is_object())
        return true;
    const std::int64_t code = readInt(jsonMember(reply, "code"));
    if (code == 20000)
        return true;
    // A missing or unreadable code also reads as 0, so 0 decides nothing and the later signs are
    // consulted.
    if (code != 0)
        return false;
    const QString status = readText(jsonMember(reply, "status")).toLower();
    if (!status.isEmpty())
        return status == u"ok" || status == u"success" || status == u"collected";
    // The presence test matters: an absent "success" leads to true below, while one that is
    // present but null reads as false.
    if (reply.contains("success"))
        return readBool(jsonMember(reply, "success"));
    return true;
}

} // namespace tavik
