#include "CatalogViews.h"

#include "PictureChoice.h"
#include "models/DisplayFormat.h"

namespace tavik {

QUrl CatalogViews::loadableUrl(const QString &address) const { return loadablePictureUrl(address); }

int CatalogViews::decodeWidth(QQuickItem *item, double logicalWidth) const
{
    return computeDecodeWidth(item, logicalWidth).value_or(0);
}

int CatalogViews::gridColumns(double width) const { return catalogGridColumns(width); }
double CatalogViews::posterHeight(double cardWidth) const { return cardPosterHeight(cardWidth); }
double CatalogViews::cardHeight(double cardWidth) const { return videoCardHeight(cardWidth); }
double CatalogViews::hoverPosterHeight(double cardWidth) const { return tavik::hoverPosterHeight(cardWidth); }
double CatalogViews::gridHeight(int count, double width) const { return videoGridHeight(count, width); }

} // namespace tavik
