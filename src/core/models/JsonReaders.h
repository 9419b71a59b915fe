#pragma once

#include <QString>
#include <QStringView>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

// Tolerant readers of the service's replies. A field may come under one of
// several names, a number as an integer, a real or a numeric text, a flag as a
// boolean, a number or a text; none of these readers fails on any value.
namespace tavik {

using Json = nlohmann::ordered_json;
using JsonKeys = std::initializer_list<std::string_view>;

// White space as JavaScript-style trimming and "\s" know it: the ASCII
// blanks and line breaks plus U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000 and U+FEFF.
bool isUnicodeSpace(char16_t c);
QStringView trimmedView(QStringView text);
QString trimText(const QString &text);
QString trimText(QString &&text);

// The member of an object, or a null value when it is absent or the value is
// not an object. The reference stays valid as long as `object` does.
const Json &jsonMember(const Json &object, std::string_view key);

// How deep a JSON value may nest before the readers refuse it. Decoding and
// writing nested values recurses; far deeper input would exhaust the stack.
inline constexpr int kMaxJsonDepth = 512;

// Whether a JSON text nests at most `maxDepth` levels (strings skipped; the
// text is not otherwise checked).
bool jsonTextDepthWithin(std::string_view text, int maxDepth = kMaxJsonDepth);
// Whether a value nests at most `maxDepth` levels (walked without recursion).
bool jsonDepthWithin(const Json &value, int maxDepth = kMaxJsonDepth);
// Decodes a JSON text; a text that does not decode or nests too deep gives a
// discarded value (is_discarded()).
Json parseJsonText(std::string_view text, int maxDepth = kMaxJsonDepth);

// A text as it is; integers in decimal; reals in their shortest round-trip
// form, a whole real keeping ".0"; booleans "true"/"false"; containers as
// compact JSON (empty when nested deeper than kMaxJsonDepth); null as the
// empty text.
QString jsonTextForm(const Json &value);

// "[+-]digits" or "[+-]0x hex digits" fitting in 64 bits, after trimming.
std::optional<std::int64_t> parseIntegerText(QStringView text);
std::optional<std::int64_t> parseIntegerText(std::string_view ascii);
// A decimal real with optional sign, fraction and exponent, or Infinity/NaN.
std::optional<double> parseRealText(QStringView text);
// The std::string_view forms read bytes as Latin-1; callers pass ASCII text.
std::optional<double> parseRealText(std::string_view ascii);

// A real cut toward zero; NaN gives 0 and values beyond 64 bits the nearest end.
std::int64_t truncateToInt64(double value);
// A real rounded to the nearest integer, halves away from zero; clamped like
// truncateToInt64. Callers check finiteness where it matters.
std::int64_t roundToInt64(double value);

QString readFirstText(const Json &object, JsonKeys keys, const QString &fallback = {});
std::int64_t readFirstInt(const Json &object, JsonKeys keys);
double readFirstDouble(const Json &object, JsonKeys keys);

QString readText(const Json &value, const QString &fallback = {});
std::int64_t readInt(const Json &value);
bool readBool(const Json &value);
// A number as a real, a text trimmed and parsed as a real, otherwise 0.
double readDouble(const Json &value);

// The list of a reply: the reply itself, else the first array under "data",
// "items", "list", else under "items" or "list" inside "data"; else an empty
// array. The result refers into `reply` (or to a shared empty array).
const Json &extractItemList(const Json &reply);
// Drops the items of the reply's list (as extractItemList finds it) after the
// first `count`, so a reply longer than was asked for costs no more than the
// count. A count below 1 leaves the list whole.
void keepFirstListItems(Json &reply, qsizetype count);

// How an id goes back to the service: the trimmed text as an integer when it
// reads as one, else the trimmed text.
Json toIdValue(const QString &text);

// The success test of a reply to a command that changes state.
bool isReplySuccessful(const Json &reply);

} // namespace tavik
