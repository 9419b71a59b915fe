/*
 * Turns number texts into int64 or double values, and doubles into int64 with out-of-range values
 * held at the limits. Each parse overload hands its text to one template, which trims it and reads
 * it through unitAt, so UTF-16 and ASCII input follow the same grammar. The whole trimmed text
 * must match, otherwise the result is nullopt. An integer outside the int64 range is refused too,
 * while a real outside the double range becomes an infinity or a zero.
 */
#include "JsonReaders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

// Number texts as the service sends them: integers (decimal or 0x hex) and
// reals, read without regard to the process locale.
namespace tavik {

namespace {

// A double holds this value exactly, whereas 2^63 - 1 would round up to it; hence the >= in
// truncateToInt64.
constexpr double kInt64Limit = 9223372036854775808.0; // 2^63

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

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Roughly the power of ten of a decimal number text ("123.4e5" -> 8,
// "0.001" -> -2): enough to tell an overflow from an underflow.
long long decimalExponentOf(std::string_view ascii)
{
    // Needs at least one character; parseRealImpl calls this only after it has counted a digit.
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
        // The cap keeps a long run of exponent digits from overflowing long long.
        for (; i < ascii.size(); ++i)
            exponent = std::min<long long>(exponent * 10 + (ascii[i] - '0'), 1'000'000'000LL);
        if (negativeExp)
            exponent = -exponent;
    }
    return (intDigits > 0 ? intDigits : -leadingFractionZeros) + exponent;
}

QStringView trimView(QStringView s)
{
    return trimmedView(s);
}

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
    // Where char is signed, c > 0 turns away bytes from 0x80 up, so a byte such as 0xA0 inside a
    // UTF-8 sequence isn't taken for a space.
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
    // A lone "0" stays decimal and "010" is ten. "-0x10" gives -16, while "0x" with nothing behind
    // it fails the next test.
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
        // Tests before multiplying, so magnitude never passes limit. For positive texts ending in
        // 8, (9223372036854775807 - 8) / 10 is 922337203685477579, so the prefix
        // 922337203685477580 is refused; with a last digit of 7 the bound is 922337203685477580
        // and the text passes.
        if (magnitude > (limit - static_cast<unsigned>(d)) / base)
            return std::nullopt;
        magnitude = magnitude * base + static_cast<unsigned>(d);
    }
    // 2^63 doesn't fit a positive int64 that could be negated, so the minimum is returned
    // directly.
    if (negative)
        return magnitude == (std::uint64_t(1) << 63) ? std::numeric_limits<std::int64_t>::min()
                                                      : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

bool matchesWord(QStringView s, size_t from, std::u16string_view word)
{
    // Compares the whole rest of the text, case included: neither "Infinityx" nor "infinity"
    // matches. from may equal the length but not exceed it.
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
    // Each input unit is copied at most once, so n + 1 bytes suffice. Texts of up to 63 units stay
    // on the stack; for longer ones the string owns the buffer until the conversion is done.
    if (n + 1 > sizeof small) {
        large.resize(n + 1);
        ascii = large.data();
    }
    size_t len = 0;
    // A leading '+' is not copied, because std::from_chars doesn't accept one.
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
    // "5." and ".5" pass; ".", "e5" and an empty text don't.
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
    // from_chars reports both ends of the range with this one code, so the estimate decides:
    // "1e400" gives 1 + 400 = 401 and an infinity, "1e-400" gives 1 - 400 = -399 and a zero, which
    // keeps its sign.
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
    // The three tests guard the cast, since converting NaN or a value outside the int64 range is
    // undefined behaviour. What remains is cut toward zero: -2.7 gives -2.
    if (std::isnan(value))
        return 0;
    if (value >= kInt64Limit)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -kInt64Limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. NaN and infinities come through
// std::round unchanged and are settled by the truncation.
std::int64_t roundToInt64(double value)
{
    return truncateToInt64(std::round(value));
}

} // namespace tavik
