// Reading one bullet comment object into a DanmakuComment.
#include "DanmakuComment.h"

#include "JsonReaders.h"
#include "DanmakuCommentFields.h"
#include "SimplifiedChinese.h"
#include "error/AppError.h"

#include <array>
#include <climits>
#include <cmath>

namespace tavik {

namespace {

using namespace danmaku_fields;

constexpr int kWhite = 0xFFFFFF;

// Saturates instead of wrapping: 3000000000 becomes INT_MAX and not a negative mode.
int clampToInt(std::int64_t v)
{
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

// Drops anything above 24 bits, such as an alpha byte: 0xFF112233 becomes 0x112233.
int lowColorBits(std::int64_t v)
{
    return static_cast<int>(static_cast<std::uint64_t>(v) & 0xFFFFFFu);
}

struct PFields {
    double time = 0;
    std::int64_t mode = 0;
    std::int64_t color = 0;
};

// In pure ASCII one byte is one character, which is what lets readPFields trim and split the raw
// bytes.
bool isAscii(std::string_view s)
{
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The two findComma and two sliceOf overloads give splitPFields one interface for UTF-16 and byte
// views, with size_t(-1) as the common "no comma".
size_t findComma(QStringView s, size_t from)
{
    const qsizetype at = s.indexOf(u',', qsizetype(from));
    return at < 0 ? size_t(-1) : size_t(at);
}
size_t findComma(std::string_view s, size_t from)
{
    const size_t at = s.find(',', from);
    return at == std::string_view::npos ? size_t(-1) : at;
}
QStringView sliceOf(QStringView s, size_t from, size_t to)
{
    return s.sliced(qsizetype(from), qsizetype(to - from));
}
std::string_view sliceOf(std::string_view s, size_t from, size_t to)
{
    return s.substr(from, to - from);
}

// "time,mode,colour,...": the first three parts are read, the rest ignored.
template <typename View>
PFields splitPFields(View view)
{
    PFields fields;
    size_t start = 0;
    for (int index = 0; index < 3; ++index) {
        const size_t comma = findComma(view, start);
        const auto part = sliceOf(view, start, comma == size_t(-1) ? size_t(view.size()) : comma);
        if (index == 0)
            fields.time = parseRealText(part).value_or(0);
        else if (index == 1)
            fields.mode = parseIntegerText(part).value_or(0);
        else
            fields.color = parseIntegerText(part).value_or(0);
        // The parts not reached keep their zeros: "12.5,1" gives time 12.5, mode 1 and colour 0,
        // which colorOf takes as not given.
        if (comma == size_t(-1))
            break;
        start = comma + 1;
    }
    return fields;
}

PFields readPFields(const Json &p)
{
    if (p.is_string()) {
        // The usual "12.5,1,16777215" needs no UTF-16 copy; it is trimmed
        // as a whole here because readText would trim it too.
        const std::string &raw = p.get_ref<const std::string &>();
        if (isAscii(raw)) {
            std::string_view v(raw);
            while (!v.empty() && isUnicodeSpace(static_cast<unsigned char>(v.front())))
                v.remove_prefix(1);
            while (!v.empty() && isUnicodeSpace(static_cast<unsigned char>(v.back())))
                v.remove_suffix(1);
            return splitPFields(v);
        }
    }
    const QString text = readText(p);
    return splitPFields(QStringView(text));
}

// Every run of line breaks becomes one blank; the text is then trimmed.
QString flattenLines(QString &&text)
{
    // Finding the first break up front means that a text without one is only trimmed, with no
    // second string built.
    const qsizetype first = [&] {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r' || text[i] == u'\n')
                return i;
        }
        return qsizetype(-1);
    }();
    if (first < 0)
        return trimText(std::move(text));
    QString out;
    out.reserve(text.size());
    out.append(QStringView(text).first(first));
    bool inBreak = false;
    for (qsizetype i = first; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // Only the first character of a run writes a blank, so "a\r\n\nb" becomes "a b".
            if (!inBreak)
                out.append(u' ');
            inBreak = true;
        } else {
            out.append(c);
            inBreak = false;
        }
    }
    return trimText(std::move(out));
}

// 12.5 becomes 12500. NaN and infinity give none, which in the end drops the comment.
std::optional<std::int64_t> secondsToMs(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    return roundToInt64(seconds * 1000.0);
}

std::optional<std::uint64_t> parseHexColor(QStringView digits)
{
    // Sixteen hex digits fill exactly 64 bits, so the loop below cannot overflow.
    if (digits.isEmpty() || digits.size() > 16)
        return std::nullopt;
    std::uint64_t v = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int d;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        else
            return std::nullopt;
        v = v * 16 + static_cast<unsigned>(d);
    }
    return v;
}

// Sources in order: a number in the content, a text in the content, a text in the comment, the
// colour from "p", then white. Zero and negative numbers count as not given. The comment's own
// members are asked only when the content has no text at all, so a content colour of "0" leads
// straight on to "p".
int colorOf(const Content &content, const Members &comment, std::int64_t pColor)
{
    const std::int64_t number = content.firstInt({kColor, kC});
    if (number > 0)
        return lowColorBits(number);
    QString text = content.firstText({kColor, kC});
    if (text.isEmpty())
        text = comment.firstText({kColor, kC});
    if (!text.isEmpty()) {
        // A "#" text settles the colour: unreadable digits give white and "p" is not asked. Black
        // can come through here, as "#000000" is not tested for being positive.
        if (text.startsWith(u'#')) {
            const auto hex = parseHexColor(QStringView(text).sliced(1));
            return hex ? static_cast<int>(*hex & 0xFFFFFFu) : kWhite;
        }
        const std::int64_t v = parseIntegerText(text).value_or(0);
        if (v >= 1)
            return lowColorBits(v);
    }
    if (pColor >= 1)
        return lowColorBits(pColor);
    return kWhite;
}

// A positive type or mode member is passed on as it stands, limited to int. Only the number from
// "p" is translated.
int modeOf(const Content &content, const Members &comment, std::int64_t pMode)
{
    const std::int64_t number = content.firstInt({kType, kMode});
    if (number > 0)
        return clampToInt(number);
    QString text = content.firstText({kType, kMode});
    if (text.isEmpty())
        text = comment.firstText({kType, kMode});
    const std::int64_t fromText = parseIntegerText(text).value_or(0);
    if (fromText > 0)
        return clampToInt(fromText);
    // "p" numbers its modes differently: 5 becomes 1 (top), 4 becomes 2 (bottom) and the rest, 1
    // included, becomes 0 (scrolling).
    if (pMode == 5)
        return 1;
    if (pMode == 4)
        return 2;
    return 0;
}

// Millisecond members win over second members, and those over "p". A value of zero or below passes
// the choice on, so a comment with no time member and no "p" lands at 0. A NaN in "time" also
// falls through to "p", while an infinite one gives none.
std::optional<std::int64_t> timeOf(const Members &comment, double pTime)
{
    const std::int64_t ms = comment.firstInt({kTimePoint, kTimePointCamel, kTimeMs, kTimeMsCamel, kProgress});
    if (ms > 0)
        return ms;
    const double seconds = comment.firstDouble({kTime, kT});
    if (seconds > 0)
        return secondsToMs(seconds);
    return secondsToMs(pTime);
}

} // namespace

Json normalizeDanmakuContent(const Json &member)
{
    // An object nested too deeply is replaced by {} and not copied.
    if (member.is_object())
        return jsonDepthWithin(member) ? member : Json::object();
    if (!member.is_string())
        return Json::object();
    const QString text = trimText(jsonTextForm(member));
    if (text.startsWith(u'{')) {
        Json decoded = parseJsonText(text.toStdString());
        if (decoded.is_object())
            return decoded;
    }
    return Json::object({{"content", text.toStdString()}});
}

std::optional<std::int64_t> danmakuTimeOf(const Json &comment, double pTime)
{
    return timeOf(Members(comment), pTime);
}

int danmakuColorOf(const Json &content, const Json &comment, std::int64_t pColor)
{
    // The `true` picks the constructor that takes its argument as an already normalized object, so
    // a JSON text passed here is not decoded.
    return colorOf(Content(content, true), Members(comment), pColor);
}

int danmakuModeOf(const Json &content, const Json &comment, std::int64_t pMode)
{
    return modeOf(Content(content, true), Members(comment), pMode);
}

std::optional<DanmakuComment> tryParseDanmakuComment(const Json &object, const QString &source)
{
    // Both views point into `object` and are used only during this call; whatever the result keeps
    // is its own.
    const Members comment(object);
    const Content content(comment[kContent]);
    const PFields p = readPFields(comment[kP]);

    // The content's text wins; the comment's own members are asked only when it is empty.
    QString text = content.firstText({kContent, kText, kM});
    if (text.isEmpty())
        text = comment.firstText({kM, kText, kMessage, kComment, kDanmaku});
    text = flattenLines(toSimplifiedChinese(std::move(text)));

    const std::optional<std::int64_t> timeMs = timeOf(comment, p.time);
    if (!timeMs)
        return std::nullopt;

    // Without an id member, one is built from source, "p" time and text, such as
    // "external:12500:hello", so equal comments get equal ids and thus equal keys. It uses the "p"
    // time even when timeMs came from another member. This must happen before `text` is moved from
    // below.
    QString id = comment.firstText({kOverlayKey, kCid, kCommentId, kId});
    if (id.isEmpty()) {
        const std::optional<std::int64_t> pMs = secondsToMs(p.time);
        if (!pMs)
            return std::nullopt;
        id = source + u':' + QString::number(*pMs) + u':' + text;
    }

    return DanmakuComment(std::move(id), *timeMs, std::move(text), colorOf(content, comment, p.color),
                          modeOf(content, comment, p.mode), source);
}

DanmakuComment parseDanmakuComment(const Json &comment, const QString &source)
{
    if (auto parsed = tryParseDanmakuComment(comment, source))
        return std::move(*parsed);
    throw AppError(QStringLiteral("弹幕解析失败"), QStringLiteral("comment time is not a finite number"));
}

} // namespace tavik
