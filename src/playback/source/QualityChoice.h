#pragma once

#include "playback/source/QualityOption.h"

#include <optional>

namespace tavik {

struct PlayInfo;

// The result of resolving an episode's play sources: the chosen option's
// address, headers and label, with every option of the reply in reply order.
struct ResolvedSource {
    QString url;
    HttpHeaders headers;
    QString label = QStringLiteral("默认");
    QualityOptionList options = noQualityOptions();
};

// Every quality of the reply as a selectable option, its headers laid over
// the default ones.
QList<QualityOption> qualityOptionsOf(const PlayInfo &info);

// The option to open: a matching preferred label first; for a viewer allowed
// VIP qualities the first playable one that is not 4K; then the reply's own
// label when it is free; then the first free playable one, the first playable
// one, the first one; the empty option for an empty list.
QualityOption pickQuality(const QList<QualityOption> &options, const QString &replyLabel,
                          const QString &preferred, bool vipAllowed);

// The first playable option (VIP ones only when allowed) whose normalised
// label equals the normalised `wanted`; none for a blank `wanted`.
std::optional<QualityOption> findQualityByLabel(const QList<QualityOption> &options, const QString &wanted,
                                                bool vipAllowed);

} // namespace tavik
