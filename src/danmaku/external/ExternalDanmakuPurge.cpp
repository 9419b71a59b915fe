/*
 * Sweeps the comments of one source out of the per-bucket lists, then brings the total and the two
 * key sets in line with what is left.
 */
#include "danmaku/external/ExternalDanmakuPurge.h"

#include <algorithm>

namespace tavik {

int purgeExternalDanmaku(DanmakuFields &fields)
{
    int removed = 0;
    for (auto it = fields.danmakuBuckets.begin(); it != fields.danmakuBuckets.end();) {
        QList<DanmakuComment> &bucket = it->second;
        removed += int(bucket.removeIf([](const DanmakuComment &c) { return c.source == kDanmakuSourceExternal; }));
        it = bucket.isEmpty() ? fields.danmakuBuckets.erase(it) : std::next(it);
    }
    if (removed > 0)
        fields.danmakuTotal = std::max(0, fields.danmakuTotal - removed);
    // Not tied to `removed`: keys still on record without a comment in a bucket are forgotten too.
    if (!fields.externalDanmakuKeys.isEmpty()) {
        for (const QString &key : std::as_const(fields.externalDanmakuKeys))
            fields.danmakuKeys.remove(key);
        fields.externalDanmakuKeys.clear();
    }
    return removed;
}

} // namespace tavik
