#pragma once

#include "models/CatalogModels.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tavik {

// One choice of a filter row: the value sent to the service ("default" for
// none) and the label shown.
struct FilterOption {
    Q_GADGET
    QML_VALUE_TYPE(filterOption)
    Q_PROPERTY(QString value MEMBER value CONSTANT FINAL)
    Q_PROPERTY(QString label MEMBER label CONSTANT FINAL)
public:
    QString value;
    QString label;

    bool operator==(const FilterOption &) const = default;
};

// The channels the channel row offers: the loaded ones (after the page's own
// channel when its id is 0), or the page's channel alone when none loaded.
QList<Channel> offeredFilterChannels(const QList<Channel> &loaded, qint64 channelId, const QString &channelName);
QList<FilterOption> channelFilterOptions(const QList<Channel> &channels);
// "default" with `allLabel`, then each value as its own label.
QList<FilterOption> valueFilterOptions(const QString &allLabel, const QStringList &values);
QList<FilterOption> chargeFilterOptions();
QList<FilterOption> sortFilterOptions();

// The results' charge flag: false for "free", true for "paid", none otherwise.
std::optional<bool> chargeFlag(const QString &charge);

QVariantList toOptionList(const QList<FilterOption> &options);

} // namespace tavik

Q_DECLARE_METATYPE(tavik::FilterOption)
