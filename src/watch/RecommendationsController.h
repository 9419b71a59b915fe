#pragma once

#include "SidePanelVideoModel.h"
#include "models/CatalogModels.h"

#include <QCoro/QCoroTask>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace tavik {

// The popular titles ("catalog.get_video_list", 10 by hits).
using RecommendationsFetcher = std::function<QCoro::Task<QList<VideoInfo>>()>;

// What the "为你推荐" tab shows.
struct RecommendationsViewState {
    Q_GADGET
    QML_VALUE_TYPE(recommendationsViewState)
    Q_PROPERTY(QVariantList items READ itemList FINAL)
    Q_PROPERTY(int count READ count FINAL)
    Q_PROPERTY(bool loading MEMBER loading FINAL)
    Q_PROPERTY(bool hasError READ hasError FINAL)
    // The help text of the failure.
    Q_PROPERTY(QString errorHelp READ errorHelp FINAL)
public:
    QList<VideoInfo> items;
    bool loading = true;
    std::optional<QString> error;

    QVariantList itemList() const;
    int count() const { return int(items.size()); }
    bool hasError() const { return error.has_value(); }
    QString errorHelp() const { return error.value_or(QString()); }
    bool operator==(const RecommendationsViewState &) const = default;
};

// The "为你推荐" tab's model: up to ten popular titles other than the one
// being watched. Loads carry a generation; a superseded load, or one that
// ends after the tab has gone, is dropped. Main thread only.
class RecommendationsController : public tavik::SidePanelVideoModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavik::RecommendationsViewState state READ state NOTIFY stateChanged FINAL)
public:
    static constexpr int kLimit = 10;

    explicit RecommendationsController(QObject *parent = nullptr);
    RecommendationsController(QString videoId, RecommendationsFetcher fetch, QObject *parent = nullptr);
    ~RecommendationsController() override;

    // The fetcher of controllers made from QML from now on (tests).
    static void setDefaultFetcher(RecommendationsFetcher fetch);

    const RecommendationsViewState &state() const { return m_state; }
    int generation() const { return m_generation; }

    void loadRecommendations();
    // "重试": nothing while a load runs.
    Q_INVOKABLE void retry();
    // Opens the index-th title's watch page above this one.
    Q_INVOKABLE void open(int index) const;

signals:
    void stateChanged();

protected:
    void started() override { loadRecommendations(); }
    // Another title: the list is emptied and loaded again.
    void videoChanged() override;

private:
    QCoro::Task<> runLoad(int generation);
    void setState(RecommendationsViewState next);

    RecommendationsFetcher m_fetch;
    RecommendationsViewState m_state;
    int m_generation = 0;
};

} // namespace tavik

Q_DECLARE_METATYPE(tavik::RecommendationsViewState)
