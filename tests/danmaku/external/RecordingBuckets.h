#pragma once

#include "danmaku/DanmakuBuckets.h"
#include "danmaku/external/DanmakuBucketSink.h"
#include "playback/session/DanmakuFields.h"

#include <QList>

namespace tavik::test {

// The session's per-second buckets (its DanmakuFields, through the
// pipeline's own bucket functions) behind the outside comments' sink, with
// the size of every list handed in and the timeline resets written down.
class RecordingBuckets final : public DanmakuBucketSink {
public:
    explicit RecordingBuckets(DanmakuFields &fields) : m_fields(fields) {}

    void addDanmakuToBuckets(std::span<const DanmakuComment> comments) override
    {
        chunkSizes.append(int(comments.size()));
        tavik::addDanmakuToBuckets(m_fields, comments);
    }
    int purgeExternalDanmaku() override { return tavik::purgeExternalDanmaku(m_fields); }
    void resetDanmakuTimeline() override { ++timelineResets; }

    QList<int> chunkSizes;
    int timelineResets = 0;

private:
    DanmakuFields &m_fields;
};

} // namespace tavik::test
