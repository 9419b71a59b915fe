/*
 * Trims the announcement body and gives protocol-relative src and href addresses an https scheme.
 */
#include "AnnouncementHtml.h"

#include <QRegularExpression>

namespace tavik {

namespace {
QString completeScheme(const QString &html, const char *attribute)
{
    // Group 1 keeps the attribute, spacing and quote as written; only the slashes after it are
    // replaced, so src='//h/a' gains https: before them.
    const QRegularExpression pattern(QStringLiteral("(%1\\s*=\\s*[\"'])//").arg(QLatin1String(attribute)),
                                     QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    out.replace(pattern, QStringLiteral("\\1https://"));
    return out;
}
} // namespace

QString rewriteAnnouncementHtml(const QString &content)
{
    const QString trimmed = content.trimmed();
    if (trimmed.isEmpty())
        return {};
    return completeScheme(completeScheme(trimmed, "src"), "href");
}

} // namespace tavik
