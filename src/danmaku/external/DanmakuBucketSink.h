#pragma once

#include "models/DanmakuComment.h"

#include <span>

namespace tavik {

// What the outside comments need of the session's per-second buckets: add
// comments to the current source's buckets (keys already seen are skipped,
// outside keys remembered for the purge), take the outside comments out
// again, and restart the timeline after the buckets changed under the
// renderer. The session's danmaku pipeline implements it.
class DanmakuBucketSink {
public:
    virtual ~DanmakuBucketSink() = default;
    virtual void addDanmakuToBuckets(std::span<const DanmakuComment> comments) = 0;
    // Every outside comment out, their keys forgotten; how many went.
    virtual int purgeExternalDanmaku() = 0;
    virtual void resetDanmakuTimeline() = 0;
};

} // namespace tavik
