#pragma once

#include "models/CatalogModels.h"
#include "services/CatalogService.h"

#include <QObject>
#include <QPointer>

#include <exception>
#include <memory>

namespace tavik {

// One paged list of the mine page: the rows so far and the next page.
struct PagedItems {
    QList<HistoryItem> items;
    qint64 page = 1;
    bool loading = false;
    bool hasMore = true;
    // The failure of the last page, which blocks further pages until a retry.
    std::exception_ptr error;

    bool isPristine() const { return items.isEmpty() && !loading && hasMore && !error; }
};

inline const QString kMineViewsTab = QStringLiteral("views");
inline const QString kMineCollectTab = QStringLiteral("collect");

struct MineListsState {
    QString tab = kMineViewsTab;
    PagedItems views;
    PagedItems collect;

    const PagedItems &current() const { return tab == kMineCollectTab ? collect : views; }
};

// The mine page's two lists, the watch history ("views") and the favourites
// ("collect"), paged 18 rows at a time. Each list has its own generation, so
// a page that arrives after a reset, refresh or tear-down of its list is
// dropped; the other list is not affected. Main thread only.
class MineListsController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPageSize = 18;

    explicit MineListsController(CatalogService &catalog, QObject *parent = nullptr);

    const MineListsState &state() const { return m_state; }

    QCoro::Task<> loadViewsPage();
    QCoro::Task<> loadFavoritesPage();
    void loadMoreMineList();
    void selectMineTab(const QString &tab);
    void retryMineList();
    void refreshMineTab();
    void resetMineLists(CatalogService &catalog);
    void disposeMineLists();
    // Within 200 px of the end of the grid: the next page of the tab shown.
    void onMineScroll(double offset, double maxExtent);

    CatalogService &catalog() const { return *m_catalog; }

signals:
    void stateChanged();

private:
    QCoro::Task<> loadPage(bool collect);
    void publish(MineListsState next);

    CatalogService *m_catalog;
    MineListsState m_state;
    quint64 m_viewsGeneration = 0;
    quint64 m_collectGeneration = 0;
    bool m_disposed = false;
};

} // namespace tavik
