/*
 * Files comments into per-second buckets in the session's fields, dropping empty and repeated ones
 * and keeping the key sets and the total in step.
 */
#include "ReferenceBuckets.h"

#include <QSet>
#include <algorithm>

namespace tavik::test {

void ReferenceBuckets::addDanmakuToBuckets(std::span<const DanmakuComment> comments)
{
    // Counts what was handed in, before anything is skipped.
    chunkSizes.append(int(comments.size()));
    QSet<int> touched;
    int added = 0;
    for (const DanmakuComment &c : comments) {
        if (c.text.isEmpty())
            continue;
        if (m_fields.danmakuKeys.contains(c.key()))
            continue;
        m_fields.danmakuKeys.insert(c.key());
        if (c.source == kDanmakuSourceExternal)
            m_fields.externalDanmakuKeys.insert(c.key());
        // 2500 ms goes to bucket 2; negative times go to 0 and times past 24 hours to 86400.
        const int second = int(std::clamp<std::int64_t>(c.timeMs / 1000, 0, 86400));
        m_fields.danmakuBuckets[second].append(c);
        touched.insert(second);
        ++added;
    }
    if (added > 0) {
        m_fields.danmakuTotal += added;
        // Only buckets that gained a comment are sorted. The stable sort keeps comments of equal
        // time in order of arrival.
        for (int second : std::as_const(touched)) {
            QList<DanmakuComment> &bucket = m_fields.danmakuBuckets[second];
            if (bucket.size() > 1)
                std::stable_sort(bucket.begin(), bucket.end(),
                                 [](const DanmakuComment &a, const DanmakuComment &b) { return a.timeMs < b.timeMs; });
        }
    }
    if (afterAdd)
        afterAdd();
}

} // namespace tavik::test
