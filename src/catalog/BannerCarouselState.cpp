/*
 * Keeps a carousel's banner list and selected index, and sends the backdrops of the first five
 * banners to be warmed. Banners set before completion are warmed by the call queued at completion;
 * later lists are warmed when their ids differ from the previous ones. While there are no banners,
 * the selection falls back to the first video.
 */
#include "BannerCarouselState.h"

#include "views/PictureChoice.h"
#include "PictureWarmUp.h"

namespace tavik {

namespace {
bool sameIds(const QList<VideoInfo> &a, const QList<VideoInfo> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).id != b.at(i).id)
            return false;
    }
    return true;
}
} // namespace

BannerCarouselState::BannerCarouselState(QObject *parent) : QObject(parent) {}

void BannerCarouselState::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    emit viewChanged();
}

void BannerCarouselState::setFirst(const VideoView &first)
{
    if (m_first == first)
        return;
    m_first = first;
    emit firstChanged();
    // selected() returns m_first only while the list is empty; otherwise the selection is
    // unaffected.
    if (m_banners.isEmpty())
        emit selectionChanged();
}

void BannerCarouselState::setBanners(const QVariantList &banners)
{
    QList<VideoInfo> next;
    for (const QVariant &banner : banners)
        next.append(banner.value<VideoView>().video);
    if (next == m_banners)
        return;
    // Must be worked out before the move below replaces the old list. Ids are compared in order,
    // so a reordered list counts as new and resets the selection, while edited details of the same
    // banners keep it.
    const bool same = sameIds(next, m_banners);
    m_banners = std::move(next);
    m_bannerViews = banners;
    emit bannersChanged();
    if (same) {
        if (m_selectedIndex >= m_banners.size())
            m_selectedIndex = 0;
    } else {
        m_selectedIndex = 0;
        if (m_complete)
            precacheCarouselImages();
    }
    emit selectionChanged();
}

VideoView BannerCarouselState::selected() const
{
    if (m_banners.isEmpty())
        return m_first;
    return VideoView{m_banners.at(std::clamp<qsizetype>(m_selectedIndex, 0, m_banners.size() - 1))};
}

void BannerCarouselState::select(int index)
{
    if (index == m_selectedIndex || index < 0 || index >= m_banners.size())
        return;
    m_selectedIndex = index;
    emit selectionChanged();
}

void BannerCarouselState::componentComplete()
{
    m_complete = true;
    // Once the carousel is in its window.
    QMetaObject::invokeMethod(this, &BannerCarouselState::precacheCarouselImages, Qt::QueuedConnection);
}

void BannerCarouselState::precacheCarouselImages()
{
    ++m_precacheRuns;
    QList<QUrl> pictures;
    // A banner without a backdrop still counts towards the five, so fewer pictures may be sent.
    for (const VideoInfo &banner : m_banners.mid(0, 5)) {
        if (!banner.backdrop.isEmpty())
            pictures.append(loadablePictureUrl(banner.backdrop));
    }
    warmPicturesAfterNextFrame(m_view, pictures);
}

} // namespace tavik
