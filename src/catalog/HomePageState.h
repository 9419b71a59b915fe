#pragma once

#include "PageStateObject.h"
#include "HomeDashboardController.h"
#include "views/VideoView.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The home page's state object: owns the dashboard loader while the page is
// shown, turns its state into what the page shows, and warms the picture
// cache with the hero banners once per distinct set of banners.
class HomePageState : public tavik::PageStateObject {
    Q_OBJECT
    QML_ELEMENT
    // The page item: its window gives the frame and the width to warm at.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)
    Q_PROPERTY(int refreshTick READ refreshTick WRITE setRefreshTick NOTIFY refreshTickChanged FINAL)
    Q_PROPERTY(Phase phase READ phase NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList thumbnails READ thumbnails NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList hot READ hot NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString errorHelpText READ errorHelpText NOTIFY contentChanged FINAL)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged FINAL)
    Q_PROPERTY(tavik::VideoView selectedBanner READ selectedBanner NOTIFY selectionChanged FINAL)
public:
    enum Phase { Loading, Failed, Empty, HotOnly, Banners };
    Q_ENUM(Phase)

    static constexpr int kThumbnailCount = 6;

    explicit HomePageState(QObject *parent = nullptr);
    ~HomePageState() override;

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    int refreshTick() const { return m_refreshTick; }
    void setRefreshTick(int tick);

    Phase phase() const { return m_phase; }
    QVariantList thumbnails() const { return m_thumbnailViews; }
    QVariantList hot() const { return m_hotViews; }
    QString errorHelpText() const { return m_errorHelpText; }
    int selectedIndex() const { return m_selectedIndex; }
    VideoView selectedBanner() const { return VideoView{m_selectedBanner}; }

    Q_INVOKABLE void selectBanner(int index);
    Q_INVOKABLE void retry();

    // Creates the loader (it loads at once). Runs by itself one turn of the
    // event loop after the page is complete, once the shell has given it its
    // inputs.
    void setUp() override;
    // Null before set-up.
    HomeDashboardController *controller() const { return m_controller; }
    QString lastPrecacheSignature() const { return m_lastPrecacheSignature; }

signals:
    void viewChanged();
    void refreshTickChanged();
    void contentChanged();
    void selectionChanged();

private:
    void takeState();
    void precacheHomeBanners(const HomeViewState &state);
    void loadMediaEngineAfterPaint();
    bool isShown() const;

    QPointer<QQuickItem> m_view;
    int m_refreshTick = 0;
    HomeDashboardController *m_controller = nullptr;
    QString m_lastPrecacheSignature;
    bool m_mediaEngineLoadArmed = false;

    Phase m_phase = Loading;
    QList<VideoInfo> m_banners;
    QList<VideoInfo> m_hot;
    QString m_errorHelpText;
    QVariantList m_thumbnailViews;
    QVariantList m_hotViews;
    int m_selectedIndex = 0;
    VideoInfo m_selectedBanner;
};

} // namespace tavik
