#pragma once

#include "CatalogData.h"
#include "FilterQuery.h"

#include "bridge/RequestToken.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tavik {

class CatalogService;

inline const QString kNoRestriction = QStringLiteral("default");

struct FilterViewState {
    CatalogService *catalog = nullptr;
    qint64 channelId = 0;
    QString channelName;
    // "default" means no restriction. charge: "default", "free" or "paid";
    // sort: "default", "addtime", "hits", "gold" or "weight".
    QString area = kNoRestriction;
    QString type = kNoRestriction;
    QString year = kNoRestriction;
    QString charge = kNoRestriction;
    QString sort = kNoRestriction;
    // Of the last finished load.
    std::optional<FilterData> data;
    bool loading = true;

    bool operator==(const FilterViewState &) const = default;
};

// The filter selection handed to the page; year and charge always start
// without restriction.
FilterViewState filterStateFromQuery(const FilterQuery &query, CatalogService *catalog);

// The filter page's loader: the channel list, the chosen channel's filter
// options, and the viewer's selection.
class FilterController : public QObject {
    Q_OBJECT
public:
    enum class Field { Area, Type, Year, Charge, Sort };

    FilterController(CatalogService &catalog, int refreshTick, const FilterQuery &query, QObject *parent = nullptr);

    const FilterViewState &state() const { return m_state; }
    int refreshTick() const { return m_refreshTick; }
    quint64 generation() const { return m_generation; }

    void loadFilterOptions();
    // Published only when the selection changes; sends nothing.
    void selectFilterValue(Field field, const QString &value);
    // Another channel with every value back to "default".
    void selectFilterChannel(const Channel &channel);
    void retryFilterOptions();
    // The page was given its description again.
    void updateFilterQuery(CatalogService &catalog, int refreshTick, const FilterQuery &query);
    void disposeLoader();

signals:
    void stateChanged();

private:
    void publish(const FilterViewState &next);
    QCoro::Task<> runLoad(CatalogService *catalog, qint64 channelId, quint64 generation, RequestToken token);

    FilterViewState m_state;
    int m_refreshTick = 0;
    quint64 m_generation = 0;
    bool m_disposed = false;
    // The requests of the newest load; those of an older one are given up.
    RequestCanceller m_requests;
};

} // namespace tavik
