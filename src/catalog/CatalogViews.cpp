/*
 * Forwards each call from QML to the matching free geometry function, so that QML and C++ share
 * one set of formulas.
 */
#include "CatalogViews.h"

#include "CardGeometry.h"

namespace tavik {

int CatalogViews::gridColumns(double width) const { return catalogGridColumns(width); }
double CatalogViews::posterHeight(double cardWidth) const { return cardPosterHeight(cardWidth); }
double CatalogViews::cardHeight(double cardWidth) const { return videoCardHeight(cardWidth); }
// The qualification is needed: unqualified, the name would find this member and recurse without
// end.
double CatalogViews::hoverPosterHeight(double cardWidth) const { return tavik::hoverPosterHeight(cardWidth); }
double CatalogViews::gridHeight(int count, double width) const { return videoGridHeight(count, width); }

} // namespace tavik
