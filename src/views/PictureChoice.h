#pragma once

#include "models/CatalogModels.h"

#include <QString>
#include <QUrl>

// Which picture of a title each view shows.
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

// The first three tags of the title's type text.
QStringList hoverCardTags(const VideoInfo &video);

} // namespace tavik
