/*
 * Normalizes titles for three uses: comparing, showing in messages and searching. Comparison drops
 * separators altogether, while the other two put blanks in place of what they remove and then fold
 * the blanks, so neighbouring words stay apart.
 */
#include "danmaku/match/TitleText.h"

#include "danmaku/match/EcmaRegex.h"
#include "models/JsonReaders.h"

namespace tavik {

namespace {

// The head, the ellipsis and the tail add up to the limit: 11 + 1 + 10 = 22.
constexpr qsizetype kShortTitleMax = 22;
constexpr qsizetype kShortTitleHead = 11;
constexpr qsizetype kShortTitleTail = 10;

// Every run of white space as one blank, then trimmed.
QString foldSpaces(QString text)
{
    static const QRegularExpression spaces = ecmaRegex(QStringLiteral(u"\\s+"));
    text.replace(spaces, QStringLiteral(" "));
    return trimText(std::move(text));
}

} // namespace

QString foldTitle(const QString &text)
{
    static const QRegularExpression separators =
        ecmaRegex(QStringLiteral(u"[\\s\\-_【】\\[\\]（）()]+"));
    // "A-B", "A B" and "[A]B" all become "ab".
    return trimText(text.toLower().remove(separators));
}

QString cleanAnimeTitle(const QString &text)
{
    static const QRegularExpression source = ecmaRegex(QStringLiteral(u"from\\s+[a-z0-9_]+"), true);
    static const QRegularExpression year = ecmaRegex(QStringLiteral(u"\\b(?:19|20)\\d{2}\\b"));
    static const QRegularExpression kind =
        ecmaRegex(QStringLiteral(u"tv特别放送|tv动画|动漫|web|2d动漫"), true);
    const QString space = QStringLiteral(" ");
    QString title = text;
    // The source goes first: with "web" removed earlier, "from web" would leave a stray "from"
    // that no longer matches.
    title.replace(source, space).replace(year, space).replace(kind, space);
    title = foldSpaces(std::move(title));
    return title.isEmpty() ? QStringLiteral("当前视频") : title;
}

QString shortenTitle(const QString &text)
{
    // Counted in code points, so a cut never splits a surrogate pair. Past 22 points the head and
    // tail cannot overlap: a title of 30 loses the 9 in the middle.
    const QList<uint> points = text.toUcs4();
    if (points.size() <= kShortTitleMax)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), kShortTitleHead)
        + QStringLiteral("…")
        + QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + points.size() - kShortTitleTail),
                            kShortTitleTail);
}

QString cleanSearchQuery(const QString &text)
{
    static const QRegularExpression brackets = ecmaRegex(QStringLiteral(u"[【】\\[\\]\\(\\)（）]"));
    QString query = text;
    // "【A】B" becomes "A B", not "AB".
    query.replace(brackets, QStringLiteral(" "));
    return foldSpaces(std::move(query));
}

} // namespace tavik
