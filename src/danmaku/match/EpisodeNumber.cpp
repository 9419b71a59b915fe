/*
 * Reads an episode number out of a free-form label by trying a fixed list of patterns, from
 * explicit episode wording down to bare trailing digits. The first pattern that matches settles
 * the answer, even when its number is then rejected. Chinese numerals go through their own parser,
 * the rest through plain integer conversion.
 */
#include "danmaku/match/EpisodeNumber.h"

#include "danmaku/match/EcmaRegex.h"
#include "models/JsonReaders.h"

#include <array>
#include <limits>

namespace tavik {

namespace {

struct EpisodePattern {
    QRegularExpression re;
    bool chinese; // the group holds Chinese numerals
};

// In order: the first that matches decides.
const std::array<EpisodePattern, 6> &episodePatterns()
{
    // Built once, on first use. Leading zeros are eaten before the group, so "第012集" captures
    // "12", while "第0集" still captures "0". The last pattern wants a non-digit or the start before
    // the number, so "12345" gives nothing rather than its last four digits.
    static const std::array<EpisodePattern, 6> patterns{{
        {ecmaRegex(QStringLiteral(u"第\\s*0*(\\d{1,4})\\s*(?:集|话|篇|章)"), true), false},
        {ecmaRegex(QStringLiteral(u"第\\s*([零一二两三四五六七八九十百千]+)\\s*(?:集|话|篇|章)")), true},
        {ecmaRegex(QStringLiteral(u"(?:^|\\s)(?:ep|episode|e)\\s*0*(\\d{1,4})(?=\\s|$)"), true), false},
        {ecmaRegex(QStringLiteral(u"s\\s*\\d{1,2}\\s*e\\s*0*(\\d{1,4})(?=\\s|$)"), true), false},
        {ecmaRegex(QStringLiteral(u"^\\s*0*(\\d{1,4})\\s*$")), false},
        {ecmaRegex(QStringLiteral(u"(?:^|[^\\d])0*(\\d{1,4})\\s*$")), false},
    }};
    return patterns;
}

// Zero is a digit here, so -1 marks a character that is none.
int digitOf(QChar c)
{
    switch (c.unicode()) {
    case u'零': return 0;
    case u'一': return 1;
    case u'二':
    case u'两': return 2;
    case u'三': return 3;
    case u'四': return 4;
    case u'五': return 5;
    case u'六': return 6;
    case u'七': return 7;
    case u'八': return 8;
    case u'九': return 9;
    default: return -1;
    }
}

int unitOf(QChar c)
{
    switch (c.unicode()) {
    case u'十': return 10;
    case u'百': return 100;
    case u'千': return 1000;
    default: return 0;
    }
}

} // namespace

// A digit waits until a unit multiplies it or the text ends. In "一百零五" the 1 waits, 百 makes the
// sum 100, 零 sets the digit to 0 and 五 to 5, which gives 105.
qint64 parseChineseNumber(const QString &text)
{
    // A long run of units cannot grow past this; it is no episode either way.
    constexpr qint64 kCeiling = qint64(1) << 50;
    qint64 digit = 0;
    qint64 sum = 0;
    for (const QChar c : text) {
        if (const int d = digitOf(c); d >= 0) {
            digit = d;
        } else if (const int unit = unitOf(c); unit > 0) {
            // A unit without a digit before it counts once: "十二" is 10 + 2.
            sum = std::min(kCeiling, sum + (digit == 0 ? 1 : digit) * unit);
            digit = 0;
        }
    }
    return sum + digit;
}

std::optional<int> episodeNumberOf(const QString &text)
{
    const QString trimmed = trimText(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const EpisodePattern &pattern : episodePatterns()) {
        const QRegularExpressionMatch match = pattern.re.match(trimmed);
        if (!match.hasMatch())
            continue;
        const QString group = match.captured(1);
        const qint64 number = pattern.chinese ? parseChineseNumber(group) : group.toLongLong();
        // Ends the search instead of trying the next pattern: "第0集 12" names no episode, though
        // the last pattern would read 12. The upper bound matters for Chinese numerals, whose sum
        // can exceed an int.
        if (number < 1 || number > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(number);
    }
    return std::nullopt;
}

} // namespace tavik
