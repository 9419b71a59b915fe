#pragma once

#include "models/ExternalDanmaku.h"

#include <QString>
#include <optional>

namespace tavik {

// What the danmaku bar shows about the outside comments: a label, a detail
// and whether work is under way.
struct ExternalDanmakuStatus {
    QString label;
    QString detail;
    bool busy = false;

    bool operator==(const ExternalDanmakuStatus &) const = default;
};

// The status of a new source: waiting without a request, off when switched
// off, else the automatic match starting.
ExternalDanmakuStatus externalStatusForSource(bool hasRequest, bool enabled);
// A reload, or the match of a new source.
ExternalDanmakuStatus externalStatusMatching();
ExternalDanmakuStatus externalStatusAttaching();
ExternalDanmakuStatus externalStatusNothingFound();
ExternalDanmakuStatus externalStatusWeakMatchSkipped();
ExternalDanmakuStatus externalStatusNoEpisode(const QString &seriesTitle, const QString &partLabel);
ExternalDanmakuStatus externalStatusAttached(const ExternalAnime &anime, const ExternalEpisode &episode, int count);
// `errorText` already redacted.
ExternalDanmakuStatus externalStatusFailed(const QString &errorText);
ExternalDanmakuStatus externalStatusOff();

} // namespace tavik
