#pragma once

#include "danmaku/DanmakuContentItem.h"
#include "models/DanmakuComment.h"
#include "playback/session/DanmakuFields.h"

#include <QSet>
#include <span>

namespace tavik {

// The second (0..86400) whose bucket holds a comment.
int danmakuBucketSecond(const DanmakuComment &comment);

// Adds the comments whose key is new and whose text is not empty (outside
// ones also to the outside keys), then sorts the touched buckets; returns how
// many were added.
int addDanmakuToBuckets(DanmakuFields &fields, std::span<const DanmakuComment> comments);
// Puts one comment in its bucket (sorted unless told not to); the keys and
// the total are left to the caller.
void insertDanmakuComment(DanmakuFields &fields, const DanmakuComment &comment, bool sort = true);
void sortDanmakuBuckets(DanmakuFields &fields, const QSet<int> &seconds);
// The bucket of a second; null when there is none. Looked up afresh each
// time: a bucket may go while a burst runs.
const QList<DanmakuComment> *danmakuBucket(const DanmakuFields &fields, int second);
// Takes every outside comment out (buckets left empty go), lowers the total
// by their number (never below 0) and forgets their keys, so the same
// comments can be added again later; returns how many were removed.
int purgeExternalDanmaku(DanmakuFields &fields);
// Buckets, keys and total emptied.
void clearDanmakuBuckets(DanmakuFields &fields);

// How many comments of a second to show: 6 to 14 (10 for a crowded second
// of 18 or more), never more than the bucket, fewer lanes giving fewer.
int danmakuBurstLimit(int areaPercent, int bucketSize, double fontSize, double fontScale, double viewHeight);

// The renderer's item for a comment: opaque colour, the kind from its mode.
DanmakuContentItem toDanmakuContentItem(const DanmakuComment &comment, bool selfSend = false);

// The bucket index of the i-th of `limit` picks spread over `size` comments.
int danmakuPickIndex(int i, int size, int limit);

} // namespace tavik
