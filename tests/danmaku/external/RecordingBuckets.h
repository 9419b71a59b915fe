#pragma once

#include "danmaku/DanmakuBuckets.h"
#include "danmaku/external/DanmakuBucketSink.h"

#include <QList>
#include <functional>

namespace tavik::test {

// The session's per-second buckets behind the outside comments' sink, with
// the size of every list handed in and the timeline resets written down.
class RecordingBuckets final : public DanmakuBucketSink {
public:
    void addDanmakuToBuckets(std::span<const DanmakuComment> comments) override
    {
        chunkSizes.append(int(comments.size()));
        buckets.add(comments);
    }
    int purgeExternalDanmaku() override { return buckets.purgeExternal(); }
    void resetDanmakuTimeline() override { ++timelineResets; }

    DanmakuBuckets buckets;
    QList<int> chunkSizes;
    int timelineResets = 0;
};

} // namespace tavik::test
