#pragma once

#include "LoadFailure.h"
#include "models/CatalogModels.h"
#include "models/DisplayFormat.h"

#include <QList>
#include "bridge/RequestToken.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tavik {

class CatalogService;

// One search's outcome: the hits in the service's order, the hot list
// (empty when it failed) and the search's failure.
struct SearchResultData {
    QList<VideoInfo> results;
    QList<VideoInfo> hot;
    LoadFailure error;

    bool operator==(const SearchResultData &) const = default;
};

struct SearchViewState {
    CatalogService *catalog = nullptr;
    // Always trimmed.
    QString keyword;
    // None until the first load ends, and after the keyword or service changed.
    std::optional<SearchResultData> result;
    bool loading = false;

    bool operator==(const SearchViewState &) const = default;
};

// The search page's loader: one search per keyword with the hot list beside
// it. A load publishes its result only while it is the newest one.
class SearchController : public QObject {
    Q_OBJECT
public:
    // Loads at once.
    SearchController(CatalogService &catalog, const QString &keyword, QObject *parent = nullptr);

    const SearchViewState &state() const { return m_state; }
    quint64 generation() const { return m_generation; }

    void loadSearch();
    // The retry of the error view: the failed result stays on screen until
    // the new one arrives.
    void retrySearch();
    // The page was shown again with another keyword, refresh or service. The
    // result is kept only for the same service and keyword (a refresh).
    void updateSearchInputs(CatalogService &catalog, const QString &keyword);
    // Nothing is published any more.
    void dispose();

signals:
    void stateChanged();

private:
    void publish(const SearchViewState &next);
    QCoro::Task<> applyWhenDone(QCoro::Task<SearchResultData> search, quint64 generation);

    SearchViewState m_state;
    quint64 m_generation = 0;
    bool m_disposed = false;
    // The requests of the newest load; those of an older one are given up.
    RequestCanceller m_requests;
};

// The search and the hot list side by side; never fails: a failed search is
// the result's error (with both lists empty), a failed hot list is empty.
QCoro::Task<SearchResultData> runSearch(CatalogService *catalog, QString keyword, RequestToken token = {});

// The list item completed by its full detail; the item itself when there is
// no detail or the request fails.
QCoro::Task<VideoInfo> loadMergedVideoDetail(VideoInfo item, CatalogService *catalog);

// A hot title's name as shown: the entity "&amp;" read as "&".
QString hotSearchTitle(const QString &name);

} // namespace tavik
