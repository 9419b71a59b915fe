#pragma once

#include "danmaku/external/DanmakuBucketSink.h"
#include "playback/session/DanmakuFields.h"

#include <QList>
#include <functional>

namespace tavik::test {

// The per-second buckets as the session keeps them, over the session's
// DanmakuFields: a comment with empty text or a key seen before is skipped,
// outside keys are remembered, touched buckets are sorted by time. Records
// the size of every list it was handed and every timeline reset.
class ReferenceBuckets final : public DanmakuBucketSink {
public:
    explicit ReferenceBuckets(DanmakuFields &fields) : m_fields(fields) {}

    void addDanmakuToBuckets(std::span<const DanmakuComment> comments) override;
    void resetDanmakuTimeline() override { ++timelineResets; }

    QList<int> chunkSizes;
    int timelineResets = 0;
    // Runs after each list was added.
    std::function<void()> afterAdd;

private:
    DanmakuFields &m_fields;
};

} // namespace tavik::test
