#pragma once

// The card and grid geometry of the catalogue grids.
namespace tavik {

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

} // namespace tavik
