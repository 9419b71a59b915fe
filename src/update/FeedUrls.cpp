/*
 * Turns address text from the build, the update service or a feed into URLs that can be requested.
 * For the feed, resolveFeedUrl picks the source and normalizeFeedUrl makes it end in a YAML file.
 * For the installer, resolveDownloadUrl makes a reference absolute, then normalizeHttpUrl and
 * parseHttpUri re-encode it. The functions keep no state between calls. Of these, only
 * resolveFeedUrl throws an error of its own.
 */
#include "FeedUrls.h"

#include "error/AppError.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace tavik {

namespace {
QUrl strictUrl(const QString &text)
{
    return QUrl(text, QUrl::StrictMode);
}

// A "%" not followed by two hexadecimal digits, as "%25".
QString escapeLonePercents(const QString &text)
{
    // The lookahead consumes nothing, so only the "%" itself is replaced: "100%.exe" becomes
    // "100%25.exe", while "%20" stays as it is.
    static const QRegularExpression lonePercent(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    QString out = text;
    out.replace(lonePercent, QStringLiteral("%25"));
    return out;
}

// Blank segments go, so "/a//b/" gives "a" and "b" and a later join makes no double slash.
QStringList usableSegments(const QString &path)
{
    QStringList segments;
    for (const QString &segment : path.split(QLatin1Char('/')))
        if (!segment.trimmed().isEmpty())
            segments << segment;
    return segments;
}
} // namespace

// The result is a reference, so the reply must outlive it.
const Json &updateReplyFields(const Json &reply)
{
    const Json &data = jsonMember(reply, "data");
    return data.is_object() ? data : reply;
}

QString normalizeFeedUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl url = strictUrl(trimmed);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return {};
    // Lower case serves the suffix test only; the address returned keeps its case and, on this
    // branch, its query.
    const QString path = url.path(QUrl::FullyDecoded).toLower();
    if (path.endsWith(QLatin1String(".yml")) || path.endsWith(QLatin1String(".yaml")))
        return url.toString(QUrl::FullyEncoded);
    QStringList segments = usableSegments(url.path(QUrl::FullyDecoded));
    // A dot marks the last segment as a file name: "/win/setup.exe" becomes "/win/latest.yml",
    // while "/win/beta" becomes "/win/beta/latest.yml".
    if (!segments.isEmpty() && segments.last().contains(QLatin1Char('.')))
        segments.removeLast();
    segments << QStringLiteral("latest.yml");
    QUrl out;
    out.setScheme(url.scheme());
    out.setUserInfo(url.userInfo(QUrl::FullyEncoded), QUrl::TolerantMode);
    out.setHost(url.host(QUrl::FullyDecoded));
    if (url.port() >= 0)
        out.setPort(url.port());
    // The segments were decoded above, so they go in as decoded text; toString then encodes them
    // once, not twice.
    out.setPath(QLatin1Char('/') + segments.join(QLatin1Char('/')), QUrl::DecodedMode);
    return out.toString(QUrl::FullyEncoded);
}

QString resolveFeedUrl(const QString &builtIn, const Json &reply)
{
    // A built-in address that is set but unusable throws here and never falls back to the reply.
    if (!builtIn.trimmed().isEmpty()) {
        const QString url = normalizeFeedUrl(builtIn);
        if (url.isEmpty())
            throw AppError(QStringLiteral("更新源地址非法"), builtIn);
        return url;
    }
    const QString found = readFirstText(updateReplyFields(reply),
                                    {"update_feed_url", "feed_url", "latest_yml", "latestYml", "update_url",
                                     "download_url", "downloadUrl", "url", "path", "link"});
    const QString url = normalizeFeedUrl(found);
    if (url.isEmpty())
        throw AppError(QStringLiteral("更新源地址未配置"), QStringLiteral("pc/update 未返回 update_feed_url/latest_yml/url"));
    return url;
}

std::optional<QUrl> parseHttpUri(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QUrl parsed = strictUrl(trimmed);
    // The strict reading comes first so that a well-formed address is not altered; only a refused
    // one is repaired and read tolerantly.
    if (!parsed.isValid()) {
        parsed = QUrl(escapeLonePercents(trimmed), QUrl::TolerantMode);
    }
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty())
        return std::nullopt;
    // Rebuilt from its parts, so the path and query come out encoded.
    QUrl out;
    out.setScheme(parsed.scheme());
    out.setUserInfo(parsed.userInfo(QUrl::FullyEncoded), QUrl::TolerantMode);
    out.setHost(parsed.host(QUrl::FullyDecoded));
    if (parsed.port() >= 0)
        out.setPort(parsed.port());
    out.setPath(parsed.path(QUrl::FullyDecoded), QUrl::DecodedMode);
    // The query stays encoded, because decoding "%26" inside a value would turn it into a
    // separator.
    if (parsed.hasQuery())
        out.setQuery(parsed.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    if (!parsed.fragment().isEmpty())
        out.setFragment(parsed.fragment(QUrl::FullyDecoded), QUrl::DecodedMode);
    if (!out.isValid())
        return std::nullopt;
    return out;
}

// Text that is no address comes back merely trimmed, so a result is no proof of validity;
// downloadUpdate parses it again.
QString normalizeHttpUrl(const QString &text)
{
    if (const auto url = parseHttpUri(text))
        return url->toString(QUrl::FullyEncoded);
    return text.trimmed();
}

QString resolveDownloadUrl(const QString &feedUrl, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl asUrl(trimmed, QUrl::TolerantMode);
    if (asUrl.isValid() && !asUrl.scheme().isEmpty())
        return normalizeHttpUrl(trimmed);
    const QUrl base(feedUrl, QUrl::StrictMode);
    if (!base.isValid())
        return normalizeHttpUrl(trimmed);
    // A bare reference: encode it so a blank or lone "%" survives resolution.
    const QUrl relative(escapeLonePercents(trimmed), QUrl::TolerantMode);
    return normalizeHttpUrl(base.resolved(relative).toString(QUrl::FullyEncoded));
}

} // namespace tavik
