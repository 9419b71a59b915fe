/*
 * Chooses a title's picture by falling back through its addresses, filters out addresses that
 * cannot be loaded, and computes card and grid sizes. The grid height builds on the column count
 * and the card height, so a change to either moves it too.
 */
#include "PictureChoice.h"

#include <cmath>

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
    // Text without a host, such as a relative path, is turned away here.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return {};
    return url;
}

int catalogGridColumns(double width)
{
    if (width >= 920)
        return 5;
    if (width >= 700)
        return 4;
    return 3;
}

// A card 215 wide has a poster 195 wide and 274 high, so the whole card is 336 high.
double cardPosterHeight(double cardWidth) { return 274.0 * (cardWidth - 20) / 195.0; }

double videoCardHeight(double cardWidth) { return 62 + cardPosterHeight(cardWidth); }

double hoverPosterHeight(double cardWidth) { return 120.0 * cardWidth / 215.0; }

double videoGridHeight(int count, double width)
{
    // Written as a negation so that a NaN width also gives 0.
    if (count <= 0 || !(width > 0))
        return 0;
    const int columns = catalogGridColumns(width);
    // Rounds up: 7 titles in 5 columns take (7 + 4) / 5 = 2 rows. At width 1075 that is 2 * 336 +
    // 10 = 682.
    const int rows = (count + columns - 1) / columns;
    return rows * videoCardHeight(width / columns) + (rows - 1) * kGridRowSpacing;
}

QStringList hoverCardTags(const VideoInfo &video) { return splitCommaList(video.type).mid(0, 3); }

} // namespace tavik
