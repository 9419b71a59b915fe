#pragma once

#include "models/DanmakuComment.h"
#include "models/ExternalDanmaku.h"
#include "time/OneShotTimer.h"

#include <QList>
#include <QSet>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavik {

class DanmakuRendererHandle;

// The session's bullet comments: buckets per second, the bursts being
// emitted, the keys seen, the minutes fetched and the outside binding. The
// look (colour, area, size, speed, opacity, frame-rate limit) lives in the
// UI state.
struct DanmakuFields {
    double fontScale = 1.0;

    std::map<int, QList<DanmakuComment>> danmakuBuckets;
    std::vector<std::shared_ptr<OneShotTimer>> emissionTimers;
    int lastEmittedSecond = -1;
    OneShotTimer danmakuPauseTimer;

    QSet<QString> danmakuKeys;
    QSet<QString> externalDanmakuKeys;
    int danmakuTotal = 0;
    QSet<int> fetchedMinutes;
    QSet<int> pendingMinutes;

    std::shared_ptr<DanmakuRendererHandle> danmakuRenderer;

    std::optional<ExternalAnime> boundAnime;
    std::optional<ExternalEpisode> boundEpisode;
    int boundCommentCount = 0;
    bool externalMatched = false;
};

} // namespace tavik
