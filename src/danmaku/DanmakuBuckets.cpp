/*
 * Files comments into per-second buckets and keeps the key sets and total in DanmakuFields in step
 * with them. Loading skips keys already known, and purging external comments releases their keys
 * again. For display, danmakuBurstLimit() says how many comments of a second to show,
 * danmakuPickIndex() spreads that many picks over the bucket, and toDanmakuContentItem() turns a
 * comment into a render item.
 */
#include "danmaku/DanmakuBuckets.h"

#include "models/ServiceText.h"

#include <algorithm>
#include <cmath>

namespace tavik {

int danmakuBucketSecond(const DanmakuComment &comment)
{
    // Division truncates toward zero; the clamp puts negative times in 0.
    return static_cast<int>(std::clamp<std::int64_t>(comment.timeMs / 1000, 0, 86400));
}

int addDanmakuToBuckets(DanmakuFields &fields, std::span<const DanmakuComment> comments)
{
    QSet<int> touched;
    int added = 0;
    for (const DanmakuComment &comment : comments) {
        if (comment.text.isEmpty() || fields.danmakuKeys.contains(comment.key()))
            continue;
        // Recorded inside the loop, so a repeat within the same batch is skipped just like one
        // from an earlier load.
        fields.danmakuKeys.insert(comment.key());
        // External keys are kept a second time so that a purge can forget them without going
        // through the other keys.
        if (comment.source == kDanmakuSourceExternal)
            fields.externalDanmakuKeys.insert(comment.key());
        const int second = danmakuBucketSecond(comment);
        fields.danmakuBuckets[second].append(comment);
        touched.insert(second);
        ++added;
    }
    // Sorting waits until the whole batch is in, so each touched bucket is sorted once rather than
    // once per comment.
    if (added > 0) {
        fields.danmakuTotal += added;
        sortDanmakuBuckets(fields, touched);
    }
    return added;
}

void insertDanmakuComment(DanmakuFields &fields, const DanmakuComment &comment, bool sort)
{
    const int second = danmakuBucketSecond(comment);
    fields.danmakuBuckets[second].append(comment);
    if (sort)
        sortDanmakuBuckets(fields, {second});
}

void sortDanmakuBuckets(DanmakuFields &fields, const QSet<int> &seconds)
{
    for (int second : seconds) {
        auto it = fields.danmakuBuckets.find(second);
        if (it != fields.danmakuBuckets.end() && it->second.size() > 1) {
            // Stable, so comments with the same time stay in the order they arrived.
            std::stable_sort(it->second.begin(), it->second.end(),
                             [](const DanmakuComment &a, const DanmakuComment &b) { return a.timeMs < b.timeMs; });
        }
    }
}

const QList<DanmakuComment> *danmakuBucket(const DanmakuFields &fields, int second)
{
    const auto it = fields.danmakuBuckets.find(second);
    return it == fields.danmakuBuckets.end() ? nullptr : &it->second;
}

int purgeExternalDanmaku(DanmakuFields &fields)
{
    int removed = 0;
    for (auto it = fields.danmakuBuckets.begin(); it != fields.danmakuBuckets.end();) {
        QList<DanmakuComment> &bucket = it->second;
        removed += int(bucket.removeIf([](const DanmakuComment &c) { return c.source == kDanmakuSourceExternal; }));
        // An erased entry invalidates its iterator, so the loop continues from the one erase()
        // returns and has no increment of its own.
        it = bucket.isEmpty() ? fields.danmakuBuckets.erase(it) : std::next(it);
    }
    if (removed > 0)
        fields.danmakuTotal = std::max(0, fields.danmakuTotal - removed);
    if (!fields.externalDanmakuKeys.isEmpty()) {
        for (const QString &key : std::as_const(fields.externalDanmakuKeys))
            fields.danmakuKeys.remove(key);
        fields.externalDanmakuKeys.clear();
    }
    return removed;
}

void clearDanmakuBuckets(DanmakuFields &fields)
{
    fields.danmakuBuckets.clear();
    fields.danmakuKeys.clear();
    fields.externalDanmakuKeys.clear();
    fields.danmakuTotal = 0;
}

int danmakuBurstLimit(int areaPercent, int bucketSize, double fontSize, double fontScale, double viewHeight)
{
    if (bucketSize < 1)
        return 0;
    const int area = std::clamp(areaPercent, 10, 100);
    const double font = std::clamp(fontSize, 15.0, 35.0);
    // Used as it is when the view has no height: 6 * 0.55 rounds to 3, which the floor below lifts
    // to 6.
    int lanes = 6;
    if (viewHeight > 0) {
        // A scale of 0 (or a huge view) gives an infinite or enormous count,
        // and NaN none at all: neither may reach the integer conversion.
        // Any count past the cap gives the same limit.
        const double fit = std::floor(viewHeight * area / 100.0 / (font * 1.45 * fontScale));
        lanes = fit >= 1.0 ? static_cast<int>(std::min(fit, 10000.0)) : 1;
    }
    // A 1080 high view at 100 percent with font 25 and scale 1 fits floor(1080 / 36.25) = 29
    // lanes, and 29 * 0.55 rounds to 16. A bucket of 40 then gets 10, and a bucket of 12 is first
    // capped at 14 and then at its own size, 12.
    int limit = std::max(6, static_cast<int>(std::lround(lanes * 0.55)));
    limit = std::min(limit, bucketSize < 18 ? 14 : 10);
    return std::min(limit, bucketSize);
}

DanmakuContentItem toDanmakuContentItem(const DanmakuComment &comment, bool selfSend)
{
    DanmakuContentItem item;
    // Drawn over the video: no direction tricks, no control boxes.
    item.text = shownServiceText(comment.text);
    // Bits above the low 24 are masked off before full alpha is set, so a stray high byte cannot
    // change the colour.
    item.color = 0xFF000000u | (static_cast<QRgb>(comment.color) & 0xFFFFFFu);
    // Modes not named here, unknown ones included, scroll.
    if (comment.mode == 1 || comment.mode == 5)
        item.type = DanmakuItemType::top;
    else if (comment.mode == 2 || comment.mode == 4)
        item.type = DanmakuItemType::bottom;
    else
        item.type = DanmakuItemType::scroll;
    item.selfSend = selfSend;
    item.highlighted = false;
    item.extra = comment;
    return item;
}

int danmakuPickIndex(int i, int size, int limit)
{
    // Picks 0 to 3 of a limit of 4 over 10 comments give 0, 2, 5 and 7. The product is taken in 64
    // bits so that it cannot overflow before the division. A limit of 1 picks the first comment.
    if (limit > 1 && size > 1)
        return std::clamp(static_cast<int>(static_cast<qint64>(i) * size / limit), 0, size - 1);
    return 0;
}

} // namespace tavik
