#include "JsonReaders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tavik {

namespace {

constexpr double kInt64Limit = 9223372036854775808.0; // 2^63

const Json &nullJson()
{
    static const Json value;
    return value;
}

QString fromUtf8(const std::string &s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

QStringView trimView(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isUnicodeSpace(s[begin].unicode()))
        ++begin;
    while (end > begin && isUnicodeSpace(s[end - 1].unicode()))
        --end;
    return s.sliced(begin, end - begin);
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

QString realTextForm(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The library's number writer gives the shortest round-trip form and keeps
    // ".0" on whole values.
    return QString::fromStdString(Json(v).dump());
}

// Roughly the power of ten of a decimal number text ("123.4e5" -> 8,
// "0.001" -> -2): enough to tell an overflow from an underflow.
long long decimalExponentOf(std::string_view ascii)
{
    size_t i = ascii[0] == '-' ? 1 : 0;
    long long intDigits = 0;
    long long leadingFractionZeros = 0;
    bool seenNonZero = false;
    for (; i < ascii.size() && ascii[i] != '.' && ascii[i] != 'e'; ++i) {
        if (ascii[i] != '0' || seenNonZero) {
            seenNonZero = true;
            ++intDigits;
        }
    }
    if (i < ascii.size() && ascii[i] == '.') {
        for (++i; i < ascii.size() && ascii[i] != 'e'; ++i) {
            if (!seenNonZero && ascii[i] == '0')
                ++leadingFractionZeros;
            else
                seenNonZero = true;
        }
    }
    long long exponent = 0;
    if (i < ascii.size() && ascii[i] == 'e') {
        ++i;
        const bool negativeExp = i < ascii.size() && ascii[i] == '-';
        if (i < ascii.size() && (ascii[i] == '-' || ascii[i] == '+'))
            ++i;
        for (; i < ascii.size(); ++i)
            exponent = std::min<long long>(exponent * 10 + (ascii[i] - '0'), 1'000'000'000LL);
        if (negativeExp)
            exponent = -exponent;
    }
    return (intDigits > 0 ? intDigits : -leadingFractionZeros) + exponent;
}

} // namespace

bool isUnicodeSpace(char16_t c)
{
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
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

QString trimText(const QString &text)
{
    const QStringView v = trimView(text);
    if (v.size() == text.size())
        return text;
    return v.toString();
}

QString trimText(QString &&text)
{
    const QStringView v = trimView(text);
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

QString jsonTextForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return fromUtf8(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return realTextForm(value.get<double>());
    case Json::value_t::object:
    case Json::value_t::array:
        return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    default:
        return {};
    }
}

namespace {

// The number grammars over UTF-16 (QStringView) or ASCII (std::string_view).
char16_t unitAt(QStringView s, qsizetype i)
{
    return s[i].unicode();
}
char16_t unitAt(std::string_view s, size_t i)
{
    return static_cast<unsigned char>(s[i]);
}

std::string_view trimView(std::string_view s)
{
    size_t begin = 0;
    size_t end = s.size();
    const auto asciiSpace = [](char c) { return c > 0 && isUnicodeSpace(static_cast<unsigned char>(c)); };
    while (begin < end && asciiSpace(s[begin]))
        ++begin;
    while (end > begin && asciiSpace(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

template <typename View>
std::optional<std::int64_t> parseIntegerImpl(View s)
{
    s = trimView(s);
    using Index = decltype(s.size());
    const Index n = s.size();
    Index i = 0;
    bool negative = false;
    if (i < n && (unitAt(s, i) == u'+' || unitAt(s, i) == u'-')) {
        negative = unitAt(s, i) == u'-';
        ++i;
    }
    unsigned base = 10;
    if (i + 1 < n && unitAt(s, i) == u'0' && (unitAt(s, i + 1) == u'x' || unitAt(s, i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;
    // The magnitude may reach 2^63 for the most negative value.
    const std::uint64_t limit = negative ? (std::uint64_t(1) << 63) : (std::uint64_t(1) << 63) - 1;
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = unitAt(s, i);
        const int d = base == 16 ? hexDigitValue(c) : (isDigit(c) ? c - u'0' : -1);
        if (d < 0)
            return std::nullopt;
        if (magnitude > (limit - static_cast<unsigned>(d)) / base)
            return std::nullopt;
        magnitude = magnitude * base + static_cast<unsigned>(d);
    }
    if (negative)
        return magnitude == (std::uint64_t(1) << 63) ? std::numeric_limits<std::int64_t>::min()
                                                      : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

bool matchesWord(QStringView s, size_t from, std::u16string_view word)
{
    return s.sliced(qsizetype(from)) == QStringView(word.data(), qsizetype(word.size()));
}
bool matchesWord(std::string_view s, size_t from, std::u16string_view word)
{
    if (s.size() - from != word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k) {
        if (char16_t(static_cast<unsigned char>(s[from + k])) != word[k])
            return false;
    }
    return true;
}

template <typename View>
std::optional<double> parseRealImpl(View s)
{
    s = trimView(s);
    const size_t n = size_t(s.size());
    size_t i = 0;
    bool negative = false;
    if (i < n && (unitAt(s, i) == u'+' || unitAt(s, i) == u'-')) {
        negative = unitAt(s, i) == u'-';
        ++i;
    }
    if (matchesWord(s, i, u"Infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (matchesWord(s, i, u"NaN"))
        return std::numeric_limits<double>::quiet_NaN();

    // Check the grammar here; the conversion itself is locale-independent.
    char small[64];
    std::string large;
    char *ascii = small;
    if (n + 1 > sizeof small) {
        large.resize(n + 1);
        ascii = large.data();
    }
    size_t len = 0;
    if (negative)
        ascii[len++] = '-';
    size_t digits = 0;
    while (i < n && isDigit(unitAt(s, i))) {
        ascii[len++] = char(unitAt(s, i++));
        ++digits;
    }
    if (i < n && unitAt(s, i) == u'.') {
        ascii[len++] = '.';
        ++i;
        while (i < n && isDigit(unitAt(s, i))) {
            ascii[len++] = char(unitAt(s, i++));
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (unitAt(s, i) == u'e' || unitAt(s, i) == u'E')) {
        ascii[len++] = 'e';
        ++i;
        if (i < n && (unitAt(s, i) == u'+' || unitAt(s, i) == u'-'))
            ascii[len++] = char(unitAt(s, i++));
        size_t expDigits = 0;
        while (i < n && isDigit(unitAt(s, i))) {
            ascii[len++] = char(unitAt(s, i++));
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;

    double value = 0;
    const auto result = std::from_chars(ascii, ascii + len, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large gives an infinity, too small zero, as a platform parser does.
        const double magnitude = decimalExponentOf(std::string_view(ascii, len)) > 0
            ? std::numeric_limits<double>::infinity()
            : 0.0;
        return negative ? -magnitude : magnitude;
    }
    if (result.ec != std::errc() || result.ptr != ascii + len)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int64_t> parseIntegerText(QStringView text)
{
    return parseIntegerImpl(text);
}

std::optional<std::int64_t> parseIntegerText(std::string_view ascii)
{
    return parseIntegerImpl(ascii);
}

std::optional<double> parseRealText(QStringView text)
{
    return parseRealImpl(text);
}

std::optional<double> parseRealText(std::string_view ascii)
{
    return parseRealImpl(ascii);
}

std::int64_t truncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= kInt64Limit)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -kInt64Limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::int64_t roundToInt64(double value)
{
    return truncateToInt64(std::round(value));
}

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
        if (s == "1")
            return true;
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

Json toIdValue(const QString &text)
{
    const QString trimmed = trimText(text);
    if (const auto n = parseIntegerText(trimmed))
        return Json(*n);
    return Json(trimmed.toStdString());
}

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
    if (code != 0)
        return false;
    const QString status = readText(jsonMember(reply, "status")).toLower();
    if (!status.isEmpty())
        return status == u"ok" || status == u"success" || status == u"collected";
    if (reply.contains("success"))
        return readBool(jsonMember(reply, "success"));
    return true;
}

} // namespace tavik
