#pragma once

#include "models/CatalogModels.h"

#include <QString>
#include <QUrl>

// Which picture of a title each view shows, and the card and grid geometry
// of the catalogue grids.
namespace tavik {

// Poster, else thumbnail.
QString posterUrl(const VideoInfo &video);
// Backdrop, else poster, else thumbnail.
QString bannerUrl(const VideoInfo &video);
// Thumbnail, else poster, else backdrop.
QString thumbnailUrl(const VideoInfo &video);

// The address as a URL when it is an http or https address; empty otherwise
// (such pictures show the placeholder).
QUrl loadablePictureUrl(const QString &address);

// 5 columns from 920 px, 4 from 700 px, else 3.
int catalogGridColumns(double width);

// A card of width w: its poster is w - 20 wide and 274 / 195 as high; the
// name below takes 62 px with the padding.
double cardPosterHeight(double cardWidth);
double videoCardHeight(double cardWidth);
// The hover card's poster: 120 / 215 of the card's width.
double hoverPosterHeight(double cardWidth);
inline constexpr double kGridRowSpacing = 10;
// Rows of `count` titles in a grid of `width`, each a card high, 10 px apart.
double videoGridHeight(int count, double width);

// The first three tags of the title's type text.
QStringList hoverCardTags(const VideoInfo &video);

} // namespace tavik
