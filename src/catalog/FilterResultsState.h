#pragma once

#include "PageStateObject.h"
#include "VideoListController.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tavik {

// The values the filter page hands to its results, in one piece so that a
// choice that changes several of them reloads the list once.
struct FilterSelection {
    Q_GADGET
    QML_VALUE_TYPE(filterSelection)
public:
    qint64 channelId = 0;
    QString area = QStringLiteral("default");
    QString type = QStringLiteral("default");
    QString year = QStringLiteral("default");
    // None: any title; false: free only; true: paid only.
    std::optional<bool> charge;
    QString sort = QStringLiteral("default");

    bool operator==(const FilterSelection &) const = default;
};

// The filter page's results: their list loader (made when the results are
// first shown), the grid's titles and the footer under them.
class FilterResultsState : public tavik::PageStateObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavik::FilterSelection selection READ selection WRITE setSelection NOTIFY selectionChanged FINAL)
    Q_PROPERTY(Phase phase READ phase NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList videos READ videos NOTIFY contentChanged FINAL)
    Q_PROPERTY(Footer footer READ footer NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString errorHelpText READ errorHelpText NOTIFY contentChanged FINAL)
public:
    enum Phase { Loading, Failed, Grid };
    Q_ENUM(Phase)
    // Under the grid: "加载失败，点击重试", "加载中...", "加载更多", "没有更多了".
    enum Footer { NoFooter, RetryFooter, LoadingMoreFooter, MoreFooter, NoMoreFooter };
    Q_ENUM(Footer)

    explicit FilterResultsState(QObject *parent = nullptr);
    ~FilterResultsState() override;

    FilterSelection selection() const { return m_selection; }
    void setSelection(const FilterSelection &selection);
    Phase phase() const { return m_phase; }
    QVariantList videos() const { return m_videos; }
    Footer footer() const { return m_footer; }
    QString errorHelpText() const { return m_errorHelpText; }

    // reloadVideoList: from the first page again.
    Q_INVOKABLE void reload();
    // loadMoreVideos: ignored while a page loads or when there is no more.
    Q_INVOKABLE void loadMore();
    // The page's scroll view nears its end: loadMore, unless the last page
    // failed (then only the footer's retry asks again, so a failing service
    // is not asked again and again as the footer's change moves the view).
    void loadMoreNearEnd();

    // Null before set-up.
    VideoListController *controller() const { return m_controller; }
    void setUp() override;

signals:
    void selectionChanged();
    void contentChanged();

private:
    void takeState();

    FilterSelection m_selection;
    VideoListController *m_controller = nullptr;
    Phase m_phase = Loading;
    QList<VideoInfo> m_items;
    QVariantList m_videos;
    Footer m_footer = NoFooter;
    QString m_errorHelpText;
};

} // namespace tavik

Q_DECLARE_METATYPE(tavik::FilterSelection)
