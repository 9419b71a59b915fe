/*
 * Derives a title's picture links and tags on each read, and wraps lists of titles for QML.
 */
#include "VideoView.h"

#include "PictureChoice.h"

namespace tavik {

// Without `tavik::` the name would find this member, which takes no argument.
QString VideoView::posterUrl() const { return tavik::posterUrl(video); }
QString VideoView::bannerUrl() const { return tavik::bannerUrl(video); }
QString VideoView::thumbnailUrl() const { return tavik::thumbnailUrl(video); }
QStringList VideoView::tags() const { return shownServiceTexts(hoverCardTags(video)); }

QVariantList toVideoViews(const QList<VideoInfo> &videos)
{
    QVariantList out;
    out.reserve(videos.size());
    for (const VideoInfo &video : videos)
        out.append(QVariant::fromValue(VideoView{video}));
    return out;
}

} // namespace tavik
