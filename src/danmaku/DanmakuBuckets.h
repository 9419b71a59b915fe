#pragma once

#include "danmaku/DanmakuContentItem.h"
#include "models/DanmakuComment.h"

#include <QSet>
#include <QString>
#include <map>
#include <span>
#include <vector>

namespace tavik {

// The second (0..86400) whose bucket holds a comment.
int danmakuBucketSecond(const DanmakuComment &comment);

// The comments of one episode per second, each bucket sorted by time, with
// the keys seen (so that nothing is bucketed twice) and the count.
class DanmakuBuckets {
public:
    using Bucket = std::vector<DanmakuComment>;

    // Adds the comments whose key is new and whose text is not empty;
    // returns how many were added.
    int add(std::span<const DanmakuComment> comments);
    // Takes every outside comment out (buckets left empty go), lowers the
    // total by their number and forgets their keys, so the same comments
    // can be added again later; returns how many were removed.
    int purgeExternal();
    // Puts one comment in its bucket (sorted unless told not to); the keys
    // and the total are left to the caller.
    void insert(const DanmakuComment &comment, bool sort = true);
    // Remembers a key; false when it was there already.
    bool addKey(const QString &key) { return !m_keys.contains(key) && (m_keys.insert(key), true); }
    void addToTotal(int n) { m_total = std::max(0, m_total + n); }
    void clear();

    // The bucket of a second; null when there is none. Looked up afresh each
    // time: a bucket may go while a burst runs.
    const Bucket *bucket(int second) const;
    int total() const { return m_total; }
    const QSet<QString> &keys() const { return m_keys; }
    const QSet<QString> &externalKeys() const { return m_externalKeys; }

private:
    void sortSeconds(const QSet<int> &seconds);

    std::map<int, Bucket> m_buckets;
    QSet<QString> m_keys;
    QSet<QString> m_externalKeys;
    int m_total = 0;
};

// How many comments of a second to show: 6 to 14 (10 for a crowded second
// of 18 or more), never more than the bucket, fewer lanes giving fewer.
int danmakuBurstLimit(int areaPercent, int bucketSize, double fontSize, double fontScale, double viewHeight);

// The renderer's item for a comment: opaque colour, the kind from its mode.
DanmakuContentItem toDanmakuContentItem(const DanmakuComment &comment, bool selfSend = false);

// The bucket index of the i-th of `limit` picks spread over `size` comments.
int danmakuPickIndex(int i, int size, int limit);

} // namespace tavik
