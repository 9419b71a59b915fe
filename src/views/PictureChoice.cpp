/*
 * Picks the address a view shows by trying a title's fields in a fixed order, and turns an address
 * into a URL only when it is http or https with a host.
 */
#include "PictureChoice.h"

namespace tavik {

namespace {
QString firstNonEmpty(std::initializer_list<const QString *> addresses)
{
    for (const QString *address : addresses) {
        if (!address->isEmpty())
            return *address;
    }
    return {};
}
} // namespace

QString posterUrl(const VideoInfo &video) { return firstNonEmpty({&video.poster, &video.thumbnail}); }

QString bannerUrl(const VideoInfo &video)
{
    return firstNonEmpty({&video.backdrop, &video.poster, &video.thumbnail});
}

QString thumbnailUrl(const VideoInfo &video)
{
    return firstNonEmpty({&video.thumbnail, &video.poster, &video.backdrop});
}

QUrl loadablePictureUrl(const QString &address)
{
    const QUrl url(address.trimmed());
    // Relative text such as "covers/a.jpg" is a valid QUrl but has no host, so validity alone
    // would let it through.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return {};
    return url;
}

QStringList hoverCardTags(const VideoInfo &video) { return splitCommaList(video.type).mid(0, 3); }

} // namespace tavik
