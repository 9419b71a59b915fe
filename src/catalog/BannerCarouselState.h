#pragma once

#include "views/VideoView.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The channel page's banner carousel: which banner is selected (by pointing
// only; there is no timer) and the warming of its backdrops. The selection
// is kept while the same banners are shown.
class BannerCarouselState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The carousel item: its window gives the frame and the width to warm at.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)
    // Shown when the list is empty.
    Q_PROPERTY(tavik::VideoView first READ first WRITE setFirst NOTIFY firstChanged FINAL)
    // Up to five banners, each a videoView.
    Q_PROPERTY(QVariantList banners READ banners WRITE setBanners NOTIFY bannersChanged FINAL)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged FINAL)
    Q_PROPERTY(tavik::VideoView selected READ selected NOTIFY selectionChanged FINAL)
public:
    explicit BannerCarouselState(QObject *parent = nullptr);

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    VideoView first() const { return m_first; }
    void setFirst(const VideoView &first);
    QVariantList banners() const { return m_bannerViews; }
    void setBanners(const QVariantList &banners);
    int selectedIndex() const { return m_selectedIndex; }
    VideoView selected() const;

    // selectCarouselBanner: nothing for the selected index or one out of range.
    Q_INVOKABLE void select(int index);
    // How many times the backdrops were sent to be warmed.
    int precacheRuns() const { return m_precacheRuns; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void viewChanged();
    void firstChanged();
    void bannersChanged();
    void selectionChanged();

private:
    void precacheCarouselImages();

    QPointer<QQuickItem> m_view;
    VideoView m_first;
    QVariantList m_bannerViews;
    QList<VideoInfo> m_banners;
    int m_selectedIndex = 0;
    bool m_complete = false;
    int m_precacheRuns = 0;
};

} // namespace tavik
