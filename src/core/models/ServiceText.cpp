/*
 * Prepares service texts for display by shortening them and by dropping characters that would
 * disturb the view; both work on UTF-16 units.
 */
#include "ServiceText.h"

#include <algorithm>

namespace tavik {

QString clipServiceText(QString text, qsizetype maxLength)
{
    if (text.size() <= maxLength || maxLength < 1)
        return text;
    qsizetype keep = maxLength - 1;
    // One unit is reserved for the ellipsis. If the cut falls inside a pair, the whole pair goes:
    // "ab😀cd" with a limit of 4 becomes "ab…", 3 units long.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    text.truncate(keep);
    text.append(QChar(0x2026));
    return text;
}

namespace {

bool isHiddenFromViews(char16_t c)
{
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
        return true;
    // Both lie below 0x20, so they must be let through before the range test.
    if (c == u'\n' || c == u'\t')
        return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString shownServiceText(const QString &text)
{
    const auto first = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return isHiddenFromViews(c.unicode()); });
    // The usual case: the same text, not copied.
    if (first == text.cend())
        return text;
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (!isHiddenFromViews(c.unicode()))
            shown.append(c);
    }
    return shown;
}

QStringList shownServiceTexts(const QStringList &texts)
{
    QStringList shown;
    shown.reserve(texts.size());
    for (const QString &text : texts)
        shown.append(shownServiceText(text));
    return shown;
}

} // namespace tavik
