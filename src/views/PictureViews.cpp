/*
 * Forwards QML's calls to plain C++ helpers; a width that cannot be computed becomes 0, which
 * pictureDecodeSize refuses.
 */
#include "PictureViews.h"

#include "PictureChoice.h"
#include "models/DisplayFormat.h"

namespace tavik {

QUrl PictureViews::loadableUrl(const QString &address) const { return loadablePictureUrl(address); }

int PictureViews::decodeWidth(QQuickItem *item, double logicalWidth) const
{
    return computeDecodeWidth(item, logicalWidth).value_or(0);
}

} // namespace tavik
