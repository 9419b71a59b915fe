#pragma once

#include "models/DanmakuComment.h"
#include "models/ExternalDanmaku.h"

#include <QList>
#include <QSet>
#include <QString>
#include <map>
#include <memory>
#include <optional>

namespace tavik {

class DanmakuRendererHandle;

// The bullet comments of the session's current source that the danmaku
// pipeline and the outside comments share: the buckets per second (each
// sorted by time), the keys seen, the count, the minutes loaded and in
// flight, the renderer's handle and the outside binding. The timers of the
// emission belong to the pipeline; the look lives in the UI state.
struct DanmakuFields {
    // Kept up to date from the video area's height by the danmaku layer.
    double fontScale = 1.0;

    std::map<int, QList<DanmakuComment>> danmakuBuckets;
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
