/*
 * Prepares values for the views: image decode widths, time stamps and short labels. For a time
 * stamp, formatTimestampText tries a whole number first, then parseIsoDateTime, which walks the
 * text with Scanner, and both paths end in formatLocalDateTime. Text that fits neither form is
 * shown trimmed but otherwise unchanged. The functions keep no state between calls, and the
 * parsers report failure with an empty optional.
 */
#include "DisplayFormat.h"
#include "ServiceText.h"

#include "JsonReaders.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTextBoundaryFinder>
#include <QTimeZone>

#include <cmath>

namespace tavik {

namespace {

// The date range of the platform the service's time stamps come from.
constexpr std::int64_t kMaxInstantMs = 8'640'000'000'000'000LL;
// Numbers up to this are taken as seconds, larger ones as milliseconds: 1700000000 and
// 1700000000000 mean the same instant.
constexpr std::int64_t kSecondsThreshold = 100'000'000'000LL;

// A cursor over text it does not own, so the string must outlive it. A failed digits() leaves the
// cursor after the digits it did read; callers give up at that point and do not try another form.
class Scanner {
public:
    explicit Scanner(QStringView s) : m_s(s) {}
    bool atEnd() const { return m_i >= m_s.size(); }
    // The null character at the end matches no digit or separator, so take() and digits() need no
    // bounds check of their own.
    QChar peek() const { return atEnd() ? QChar() : m_s[m_i]; }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_i;
        return true;
    }
    // Exactly `count` digits.
    std::optional<int> digits(int count)
    {
        int v = 0;
        for (int k = 0; k < count; ++k) {
            const QChar c = peek();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            v = v * 10 + (c.unicode() - u'0');
            ++m_i;
        }
        return v;
    }
    // One or more digits; returns the value scaled to milliseconds as a fraction.
    std::optional<int> fractionMs()
    {
        // The scale runs 100, 10, 1, 0, so digits after the third are consumed but add nothing:
        // "5" gives 500 and "1239" gives 123, cut and not rounded.
        int ms = 0;
        int scale = 100;
        int count = 0;
        while (!atEnd() && peek() >= u'0' && peek() <= u'9') {
            ms += (peek().unicode() - u'0') * scale;
            scale /= 10;
            ++m_i;
            ++count;
        }
        if (count == 0)
            return std::nullopt;
        return ms;
    }

private:
    QStringView m_s;
    qsizetype m_i = 0;
};

} // namespace

std::optional<int> computeDecodeWidth(double devicePixelRatio, double logicalWidth)
{
    if (!std::isfinite(logicalWidth) || !(logicalWidth > 0))
        return std::nullopt;
    const double p = std::ceil(logicalWidth * devicePixelRatio);
    // Written as a negation so that a NaN from the ratio is refused along with zero and negative
    // products.
    if (!(p > 0))
        return std::nullopt;
    // Anything past the cap is the cap; this also keeps huge products from
    // overflowing the integer below.
    if (p >= kMaxDecodeWidth)
        return kMaxDecodeWidth;
    const int pixels = static_cast<int>(p);
    // Rounds up to a multiple of 128, so nearby sizes share one width: 300 at ratio 1.5 is 450
    // pixels and gives 512. The minimum keeps the rounded value within the cap.
    return std::min((pixels + 127) / 128 * 128, kMaxDecodeWidth);
}

std::optional<int> computeDecodeWidth(const QQuickItem *view, double logicalWidth)
{
    // An item that is null or not yet in a window is measured at ratio 1.
    double ratio = 1.0;
    if (view && view->window())
        ratio = view->window()->effectiveDevicePixelRatio();
    return computeDecodeWidth(ratio, logicalWidth);
}

QString formatLocalDateTime(const QDateTime &instant)
{
    const QDateTime local = instant.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

// Accepts a date with or without dashes, then optionally a time and a zone. The first separator
// decides the style: "2024-03-05" and "20240305" pass, "2024-0305" does not. Anything left over at
// the end makes the whole text invalid.
std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    Scanner sc(text);
    const auto year = sc.digits(4);
    if (!year)
        return std::nullopt;
    const bool dashed = sc.take(u'-');
    const auto month = sc.digits(2);
    if (!month || (dashed && !sc.take(u'-')))
        return std::nullopt;
    const auto day = sc.digits(2);
    if (!day)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (sc.take(u'T') || sc.take(u't') || sc.take(u' ')) {
        const auto hour = sc.digits(2);
        if (!hour)
            return std::nullopt;
        const bool colons = sc.take(u':');
        const auto minute = sc.digits(2);
        if (!minute)
            return std::nullopt;
        int second = 0;
        int ms = 0;
        // Seconds are optional but must follow the style of the minutes: a second colon after
        // "07:08", a bare digit after "0708".
        if ((colons && sc.take(u':')) || (!colons && sc.peek().isDigit())) {
            const auto s = sc.digits(2);
            if (!s)
                return std::nullopt;
            second = *s;
            if (sc.take(u'.') || sc.take(u',')) {
                const auto f = sc.fractionMs();
                if (!f)
                    return std::nullopt;
                ms = *f;
            }
        }
        time = QTime(*hour, *minute, second, ms);
        if (!time.isValid())
            return std::nullopt;
    }
    // A text without a zone is taken as local time.
    if (sc.atEnd())
        return QDateTime(date, time, Qt::LocalTime);
    if (sc.take(u'Z') || sc.take(u'z')) {
        if (!sc.atEnd())
            return std::nullopt;
        return QDateTime(date, time, Qt::UTC);
    }
    const bool plus = sc.take(u'+');
    if (!plus && !sc.take(u'-'))
        return std::nullopt;
    const auto offH = sc.digits(2);
    if (!offH)
        return std::nullopt;
    int offM = 0;
    // "+08", "+0800" and "+08:00" are all accepted, but nothing may follow the minutes.
    if (!sc.atEnd()) {
        sc.take(u':');
        const auto m = sc.digits(2);
        if (!m || !sc.atEnd())
            return std::nullopt;
        offM = *m;
    }
    if (*offH > 23 || offM > 59)
        return std::nullopt;
    // In seconds east of UTC: "+08:00" gives 28800 and "-05:30" gives -19800.
    const int offset = (*offH * 3600 + offM * 60) * (plus ? 1 : -1);
    return QDateTime(date, time, QTimeZone(offset));
}

QString formatTimestampText(const QString &text)
{
    const QString s = trimText(text);
    if (s.isEmpty() || s == u"0")
        return QStringLiteral("-");
    // The number test comes first, so a text of digits alone is read as an instant and not as a
    // compact date.
    if (const auto n = parseIntegerText(s)) {
        std::int64_t ms = *n;
        if (*n <= kSecondsThreshold) {
            // Seconds; anything that would overflow is far outside the date range anyway.
            if (*n < -kMaxInstantMs / 1000)
                return s;
            // Cannot overflow: the threshold times 1000 is 10^14, and the check above bounds the
            // negative side.
            ms = *n * 1000;
        }
        if (ms > kMaxInstantMs || ms < -kMaxInstantMs)
            return s;
        return formatLocalDateTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    }
    if (const auto instant = parseIsoDateTime(s))
        return formatLocalDateTime(*instant);
    return s;
}

QString textOrUnknown(const QString &text)
{
    // Trimming serves only the test; a text with content is returned with its blanks.
    return text.trimmed().isEmpty() ? QStringLiteral("未知") : text;
}

QString episodeChipLabel(const QString &episodeName)
{
    QString label = episodeName;
    // Removes every occurrence, so "第12集" becomes "12". If nothing is left, the full name is shown
    // instead.
    label.remove(QStringLiteral("第")).remove(QStringLiteral("集")).remove(QStringLiteral("画"));
    label = label.trimmed();
    return shownServiceText(label.isEmpty() ? episodeName : label);
}

QString firstGrapheme(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // Taking the first QChar could cut a surrogate pair in half or part a letter from its
    // combining marks.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? text.left(end) : text;
}

} // namespace tavik
