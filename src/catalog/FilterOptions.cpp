/*
 * Turns loaded channels and plain value lists into the value and label pairs of the filter rows,
 * and wraps them as QVariants for QML. The functions keep no state; FilterPageState calls them
 * when its content changes and compares the values, not the labels, with the selection.
 */
#include "FilterOptions.h"

namespace tavik {

QList<Channel> offeredFilterChannels(const QList<Channel> &loaded, qint64 channelId, const QString &channelName)
{
    Channel own;
    own.id = channelId;
    own.name = channelName;
    // Tested before the id, so an empty load gives one chip, for id 0 as well, and not two.
    if (loaded.isEmpty())
        return {own};
    QList<Channel> offered;
    // Id 0 with loaded channels 3 and 5 offers 0, 3, 5; id 3 offers just 3, 5.
    if (channelId == 0)
        offered.append(own);
    offered.append(loaded);
    return offered;
}

QList<FilterOption> channelFilterOptions(const QList<Channel> &channels)
{
    QList<FilterOption> options;
    for (const Channel &channel : channels)
        options.append({QString::number(channel.id), channel.name});
    return options;
}

QList<FilterOption> valueFilterOptions(const QString &allLabel, const QStringList &values)
{
    QList<FilterOption> options{{QStringLiteral("default"), allLabel}};
    for (const QString &value : values)
        options.append({value, value});
    return options;
}

QList<FilterOption> chargeFilterOptions()
{
    return {{QStringLiteral("default"), QStringLiteral("付费类型")},
            {QStringLiteral("free"), QStringLiteral("免费")},
            {QStringLiteral("paid"), QStringLiteral("付费")}};
}

QList<FilterOption> sortFilterOptions()
{
    return {{QStringLiteral("default"), QStringLiteral("综合排序")},
            {QStringLiteral("addtime"), QStringLiteral("最新上线")},
            {QStringLiteral("hits"), QStringLiteral("热度最高")},
            {QStringLiteral("gold"), QStringLiteral("最好评")},
            {QStringLiteral("weight"), QStringLiteral("最多播放")}};
}

std::optional<bool> chargeFlag(const QString &charge)
{
    if (charge == QStringLiteral("free"))
        return false;
    if (charge == QStringLiteral("paid"))
        return true;
    // An unknown word ends here like "default", so a caller that must tell them apart keeps the
    // word too.
    return std::nullopt;
}

QVariantList toOptionList(const QList<FilterOption> &options)
{
    QVariantList out;
    out.reserve(options.size());
    for (const FilterOption &option : options)
        out.append(QVariant::fromValue(option));
    return out;
}

} // namespace tavik
