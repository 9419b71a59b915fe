/*
 * Turns the qualities of a reply into selectable options and decides which one to open. The list
 * is built once in reply order, and the choice walks it with one test after another, stopping at
 * the first hit, so order decides between equals. Label matching and the address test are shared
 * by the lookup and the choice. Results are copies and no state is kept here, so they outlive the
 * list they came from.
 */
#include "playback/source/QualityChoice.h"

#include "models/PlayInfo.h"

namespace tavik {

namespace {

// An option without an address cannot be opened; only the last fallback of pickQuality may return
// one.
bool playable(const QualityOption &option) { return !option.url.isEmpty(); }

bool looksUhd(const QString &label)
{
    const QString lower = label.toLower();
    return lower.contains(QLatin1String("4k")) || lower.contains(QLatin1String("2160p"))
           || lower.contains(QLatin1String("uhd"));
}

// The pointer leads into `options`, so it holds only while that list lives unchanged; null means
// no match.
template <typename Test>
const QualityOption *firstWhere(const QList<QualityOption> &options, Test test)
{
    for (const QualityOption &option : options) {
        if (test(option))
            return &option;
    }
    return nullptr;
}

} // namespace

QList<QualityOption> qualityOptionsOf(const PlayInfo &info)
{
    QList<QualityOption> options;
    options.reserve(info.qualities.size());
    for (const PlayQuality &quality : info.qualities) {
        HttpHeaders own;
        for (auto it = quality.headers.cbegin(); it != quality.headers.cend(); ++it)
            own.append({it.key(), it.value()});
        options.append(QualityOption{quality.url, withDefaultHeaders(own), quality.label, quality.isVip});
    }
    return options;
}

std::optional<QualityOption> findQualityByLabel(const QList<QualityOption> &options, const QString &wanted,
                                                bool vipAllowed)
{
    // Both sides are normalised, and a blank target stops here so it cannot match an unlabelled
    // option.
    const QString target = normalizeQualityLabel(wanted);
    if (target.isEmpty())
        return std::nullopt;
    const QualityOption *found = firstWhere(options, [&](const QualityOption &o) {
        return playable(o) && (vipAllowed || !o.vipOnly) && normalizeQualityLabel(o.label) == target;
    });
    if (!found)
        return std::nullopt;
    return *found;
}

QualityOption pickQuality(const QList<QualityOption> &options, const QString &replyLabel,
                          const QString &preferred, bool vipAllowed)
{
    if (options.isEmpty())
        return QualityOption{};
    if (auto match = findQualityByLabel(options, preferred, vipAllowed))
        return *match;
    // With "4K" and "1080P" both playable, this gives "1080P"; with "4K" alone, the second test
    // takes it. If both fail, nothing is playable and the later tests fail too.
    if (vipAllowed) {
        if (const auto *o = firstWhere(options, [](const QualityOption &o) { return playable(o) && !looksUhd(o.label); }))
            return *o;
        if (const auto *o = firstWhere(options, playable))
            return *o;
    }
    // The reply's label is compared exactly, without normalising.
    if (const auto *o = firstWhere(options, [&](const QualityOption &o) {
            return o.label == replyLabel && playable(o) && !o.vipOnly;
        }))
        return *o;
    if (const auto *o = firstWhere(options, [](const QualityOption &o) { return playable(o) && !o.vipOnly; }))
        return *o;
    // A hit here is a VIP option for a viewer without VIP, since the free ones were tried above.
    if (const auto *o = firstWhere(options, playable))
        return *o;
    return options.first();
}

} // namespace tavik
