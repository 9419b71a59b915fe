/*
 * Computes catalogue card sizes and the total height of a grid from its width.
 */
#include "CardGeometry.h"

namespace tavik {

int catalogGridColumns(double width)
{
    if (width >= 920)
        return 5;
    if (width >= 700)
        return 4;
    return 3;
}

double cardPosterHeight(double cardWidth) { return 274.0 * (cardWidth - 20) / 195.0; }

double videoCardHeight(double cardWidth) { return 62 + cardPosterHeight(cardWidth); }

double hoverPosterHeight(double cardWidth) { return 120.0 * cardWidth / 215.0; }

double videoGridHeight(int count, double width)
{
    // Written as a negation so that a NaN width also gives 0.
    if (count <= 0 || !(width > 0))
        return 0;
    const int columns = catalogGridColumns(width);
    // Rounds up to whole rows: 11 titles in 5 columns give (11 + 4) / 5 = 3 rows, with two gaps
    // between them.
    const int rows = (count + columns - 1) / columns;
    return rows * videoCardHeight(width / columns) + (rows - 1) * kGridRowSpacing;
}

} // namespace tavik
