/*
 * Supplies what a quality option needs around its data: a menu key, shared immutable lists, their
 * QML form and the merged request headers.
 */
#include "playback/source/QualityOption.h"

#include <algorithm>

namespace tavik {

QString QualityOption::key() const { return qualityOptionKey(*this); }

QString qualityOptionKey(const QualityOption &option)
{
    return option.label + QLatin1Char('|') + option.url;
}

const QualityOptionList &noQualityOptions()
{
    // One object for the whole program, so holders of the empty list compare equal by pointer.
    static const QualityOptionList none = std::make_shared<const QList<QualityOption>>();
    return none;
}

QualityOptionList makeQualityOptionList(QList<QualityOption> options)
{
    // Each call makes a new identity, even for equal contents.
    return std::make_shared<const QList<QualityOption>>(std::move(options));
}

QVariantList toVariantList(const QualityOptionList &options)
{
    QVariantList list;
    // A null list reads as an empty one.
    if (options) {
        for (const QualityOption &option : *options)
            list.append(QVariant::fromValue(option));
    }
    return list;
}

const HttpHeaders &defaultHttpHeaders()
{
    static const HttpHeaders headers{
        {QStringLiteral("User-Agent"),
         QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36")},
        {QStringLiteral("Accept"), QStringLiteral("*/*")},
    };
    return headers;
}

HttpHeaders withDefaultHeaders(const HttpHeaders &own)
{
    // Works on a copy, leaving the shared defaults alone. A "user-agent" in `own` takes the first
    // place and "Accept" stays second; a name repeated in `own` keeps its last value.
    HttpHeaders merged = defaultHttpHeaders();
    for (const auto &[name, value] : own) {
        auto it = std::find_if(merged.begin(), merged.end(), [&name](const auto &h) {
            return h.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it != merged.end())
            *it = {name, value};
        else
            merged.append({name, value});
    }
    return merged;
}

} // namespace tavik
