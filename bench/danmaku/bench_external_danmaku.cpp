// The main thread's work for one chunk of 1,000 outside comments (bucketing
// with key checks and the sort of the touched seconds; the purge of a
// switch-off), and the matching functions on typical labels. The target is
// at most 4 ms per chunk.
#include "danmaku/DanmakuBuckets.h"
#include "danmaku/external/ExternalDanmakuController.h"
#include "danmaku/match/EpisodeNumber.h"
#include "danmaku/match/ExternalPick.h"
#include "danmaku/match/FeatureMatch.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace tavik;

namespace {

// Comments spread over a 24-minute episode, as the outside service sends them.
DanmakuCommentList makeComments(int count, int firstId, const QString &source)
{
    std::mt19937 random(4242 + firstId);
    std::uniform_int_distribution<int> time(0, 24 * 60 * 1000);
    DanmakuCommentList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        out.emplace_back(QString::number(firstId + i), time(random),
                         QStringLiteral(u"外部弹幕 %1 好耶").arg(i % 97), 0xFFFFFF, 1, source);
    }
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.timeMs < b.timeMs; });
    return out;
}

// Deep copies, so that the timed part does not pay for detaching them.
void copyBuckets(const DanmakuFields &from, DanmakuFields &to)
{
    to.danmakuBuckets = from.danmakuBuckets;
    for (auto &[second, bucket] : to.danmakuBuckets)
        bucket.detach();
    to.danmakuKeys = from.danmakuKeys;
    to.danmakuKeys.detach();
    to.externalDanmakuKeys = from.externalDanmakuKeys;
    to.externalDanmakuKeys.detach();
    to.danmakuTotal = from.danmakuTotal;
}

// Buckets already holding `existing` comments of the service's own.
DanmakuFields prefilled(int existing)
{
    DanmakuFields fields;
    const DanmakuCommentList own = makeComments(existing, 1'000'000, kDanmakuSourceInternal);
    addDanmakuToBuckets(fields, own);
    return fields;
}

// Times adding `chunk` to a fresh copy of `start` in each iteration.
void timeChunk(benchmark::State &state, const DanmakuFields &start, std::span<const DanmakuComment> chunk)
{
    for (auto _ : state) {
        state.PauseTiming();
        DanmakuFields fields;
        copyBuckets(start, fields);
        state.ResumeTiming();
        addDanmakuToBuckets(fields, chunk);
        benchmark::DoNotOptimize(fields.danmakuTotal);
    }
}

void BM_OneChunk(benchmark::State &state)
{
    const DanmakuCommentList chunk = makeComments(ExternalDanmakuController::kChunkSize, 0, kDanmakuSourceExternal);
    timeChunk(state, prefilled(int(state.range(0))), chunk);
    state.counters["comments/s"] =
        benchmark::Counter(double(chunk.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OneChunk)->Arg(0)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The third chunk of an episode's 2,500: buckets already crowded with the
// first two.
void BM_LastOfThreeChunks(benchmark::State &state)
{
    const DanmakuCommentList all = makeComments(2500, 0, kDanmakuSourceExternal);
    DanmakuFields start;
    addDanmakuToBuckets(start, std::span(all).first(2000));
    timeChunk(state, start, std::span(all).subspan(2000));
}
BENCHMARK(BM_LastOfThreeChunks)->Unit(benchmark::kMillisecond);

void BM_PurgeAfterSwitchOff(benchmark::State &state)
{
    DanmakuFields start = prefilled(2000);
    addDanmakuToBuckets(start, makeComments(2500, 0, kDanmakuSourceExternal));
    for (auto _ : state) {
        state.PauseTiming();
        DanmakuFields fields;
        copyBuckets(start, fields);
        state.ResumeTiming();
        benchmark::DoNotOptimize(purgeExternalDanmaku(fields));
    }
}
BENCHMARK(BM_PurgeAfterSwitchOff)->Unit(benchmark::kMillisecond);

void BM_EpisodeNumberOf(benchmark::State &state)
{
    const QStringList labels{QStringLiteral(u"第12集"), QStringLiteral(u"第一百零五话"), QStringLiteral("EP05"),
                             QStringLiteral("S02E07"), QStringLiteral(u"进击的巨人 25"), QStringLiteral(u"正片")};
    for (auto _ : state) {
        for (const QString &label : labels)
            benchmark::DoNotOptimize(episodeNumberOf(label));
    }
    state.SetItemsProcessed(state.iterations() * labels.size());
}
BENCHMARK(BM_EpisodeNumberOf);

void BM_PickEpisodeOf24(benchmark::State &state)
{
    QList<ExternalEpisode> episodes;
    for (int n = 1; n <= 24; ++n) {
        ExternalEpisode e;
        e.id = n;
        e.title = QStringLiteral(u"第%1话 标题").arg(n);
        episodes.append(e);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(pickExternalEpisode(episodes, QStringLiteral(u"第24集")));
}
BENCHMARK(BM_PickEpisodeOf24);

} // namespace

BENCHMARK_MAIN();
