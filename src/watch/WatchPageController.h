#pragma once

#include "WatchRecords.h"
#include "playback/session/PlayRequest.h"
#include "time/OneShotTimer.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

namespace tavik {
namespace platform {
class WindowHost;
}

// The watch page's model: what plays (the target), the page's layout, the
// favourite toggle and the detail load, each published only on a change.
// It settles the line and episode from the card, the request and the
// detail, and holds the 800 ms wait for the detail of a title opened without
// line and episode. Main thread only.
class WatchPageController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the watch page.")
    Q_PROPERTY(tavik::PlayTarget target READ target NOTIFY targetChanged FINAL)
    Q_PROPERTY(tavik::WatchPanelState panel READ panel NOTIFY panelChanged FINAL)
    Q_PROPERTY(tavik::FavoriteState favorite READ favorite NOTIFY favoriteChanged FINAL)
    Q_PROPERTY(tavik::DetailLoadState detail READ detail NOTIFY detailChanged FINAL)
    // "player-" and the title's id: the player view is made again when it changes.
    Q_PROPERTY(QString playerKey READ playerKey NOTIFY playerKeyChanged FINAL)
    Q_PROPERTY(bool hasNextPart READ hasNextPart NOTIFY targetChanged FINAL)
public:
    static constexpr std::chrono::milliseconds kAutoStartWait{800};
    // The title bar's and the information row's heights, which the video
    // does not share with the window's height.
    static constexpr int kTitleBarHeight = 64;
    static constexpr int kInfoRowHeight = 52;
    static constexpr int kMinimumFitWidth = 960;

    WatchPageController(VideoInfo video, int episodeNumber, std::optional<QString> line,
                        std::optional<QString> part, platform::WindowHost *window = nullptr,
                        QObject *parent = nullptr);
    ~WatchPageController() override;

    const PlayTarget &target() const { return m_target; }
    const WatchPanelState &panel() const { return m_panel; }
    const FavoriteState &favorite() const { return m_favorite; }
    const DetailLoadState &detail() const { return m_detail; }
    QString playerKey() const { return QStringLiteral("player-") + m_target.video.id; }
    bool hasNextPart() const;
    std::optional<PlayRequest> playRequest() const;
    int lastPositionSeconds() const { return m_lastPositionSeconds; }
    QSizeF videoSize() const { return m_videoSize; }
    std::optional<int> savedWindowWidth() const { return m_savedWindowWidth; }
    bool isDisposed() const { return m_disposed; }
    // The window the page lives in; null in some tests.
    platform::WindowHost *windowHost() const;

    // --- the detail ---
    void applyDetail(const VideoInfo &detail);
    void setDetailError(const QString &text);
    void setDetailLoading(bool loading);
    Q_INVOKABLE void releaseAutoStart();

    // --- what plays ---
    Q_INVOKABLE void selectPart(const QString &part);
    Q_INVOKABLE void playNextPart();
    Q_INVOKABLE void selectLine(const QString &lineKey);
    // A position the player reported for the target with `key`; reports of
    // a view built for an earlier target are ignored.
    void recordPlayerPosition(const QString &key, int seconds);
    void setVideoSize(QSizeF size) { m_videoSize = size; }

    // --- layout ---
    Q_INVOKABLE void toggleSidePanel();
    Q_INVOKABLE void setPanelFullscreen(bool value);
    Q_INVOKABLE void selectSidePanelTab(const QString &tab);
    Q_INVOKABLE void openIntro();
    Q_INVOKABLE void closeIntro();
    // Narrows the window to the video's aspect when the panel has just
    // closed (never below 960 px), and gives the old width back when it has
    // just opened. Nothing in fullscreen, maximised, without a video size, or
    // once the page has closed; window failures change nothing.
    void fitWindowToVideo(bool wasOpen);

    // --- favourite ---
    void setFavorited(bool value);
    void setFavoriteBusy(bool value);

    // Cancels the wait; nothing is published any more.
    void dispose();

signals:
    void targetChanged();
    void panelChanged();
    void favoriteChanged();
    void detailChanged();
    void playerKeyChanged();
    // Any of the four.
    void changed();

private:
    void setTarget(const PlayTarget &next);
    void setPanel(const WatchPanelState &next);
    void setFavoriteState(const FavoriteState &next);
    void setDetail(const DetailLoadState &next);

    int m_episodeNumber;
    bool m_lineRequested;
    bool m_partRequested;
    int m_lastPositionSeconds = 0;
    OneShotTimer m_autoStartTimer;
    QSizeF m_videoSize{0, 0};
    std::optional<int> m_savedWindowWidth;
    QPointer<platform::WindowHost> m_window;
    bool m_disposed = false;

    PlayTarget m_target;
    WatchPanelState m_panel;
    FavoriteState m_favorite;
    DetailLoadState m_detail;
};

} // namespace tavik
