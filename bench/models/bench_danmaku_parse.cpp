// Full parse of comment replies (JSON text to DanmakuComment lists) against
// the bare JSON parse of the same text.
#include "DanmakuReplyGenerator.h"
#include "models/DanmakuComment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace tavik;
using tavik::bench::generateDanmakuReplies;
using tavik::bench::GeneratedReplies;

namespace {

// Generates the replies of a size on first use and returns the stored ones afterwards, so the
// benchmarks of one size all read the same texts. The references stay valid when other sizes are
// added, because a std::map does not move its elements.
const GeneratedReplies &repliesFor(std::size_t n)
{
    static std::map<std::size_t, GeneratedReplies> cache;
    auto it = cache.find(n);
    if (it == cache.end())
        it = cache.emplace(n, generateDanmakuReplies(n)).first;
    return it->second;
}

void BM_JsonParse(benchmark::State &state)
{
    const auto &r = repliesFor(static_cast<std::size_t>(state.range(0)));
    // Only the loop body is timed; fetching or generating the replies above is not. Destroying
    // both parsed values at the end of each turn is part of the time.
    for (auto _ : state) {
        auto ext = nlohmann::ordered_json::parse(r.external);
        auto in = nlohmann::ordered_json::parse(r.internal);
        benchmark::DoNotOptimize(ext);
        benchmark::DoNotOptimize(in);
    }
    // This rate multiplies the value by the iterations and divides by the time: 1000 comments at 4
    // ms a turn show as 250000 per second.
    state.counters["comments/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FullParse(benchmark::State &state)
{
    const auto &r = repliesFor(static_cast<std::size_t>(state.range(0)));
    std::size_t kept = 0;
    for (auto _ : state) {
        // The JSON text is decoded inside the loop, so this time includes the work BM_JsonParse
        // measures and the two can be divided.
        const auto ext = parseDanmakuList(nlohmann::ordered_json::parse(r.external), kDanmakuSourceExternal);
        const auto in = parseDanmakuList(nlohmann::ordered_json::parse(r.internal), kDanmakuSourceInternal);
        // Comments left in both lists after the last turn, which can be fewer than were generated.
        kept = ext.size() + in.size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["comments/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["kept"] = double(kept);
}

// The reading alone, on replies already decoded (what a worker does after
// the envelope is decoded).
void BM_ReadOnly(benchmark::State &state)
{
    const auto &r = repliesFor(static_cast<std::size_t>(state.range(0)));
    // Decoded once before the loop, so the timed part holds no JSON parsing.
    const auto ext = nlohmann::ordered_json::parse(r.external);
    const auto in = nlohmann::ordered_json::parse(r.internal);
    for (auto _ : state) {
        auto a = parseDanmakuList(ext, kDanmakuSourceExternal);
        auto b = parseDanmakuList(in, kDanmakuSourceInternal);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    state.counters["comments/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

// Each size's runs side by side, so both see the same machine state.
BENCHMARK(BM_JsonParse)->Arg(1000)->Unit(benchmark::kMillisecond);
// The summary takes its times as milliseconds, so these registrations must keep that unit.
BENCHMARK(BM_FullParse)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParse)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullParse)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParse)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullParse)->Arg(50000)->Unit(benchmark::kMillisecond);
// Shown in the usual table only; the summary pairs just the other two.
BENCHMARK(BM_ReadOnly)->Arg(50000)->Unit(benchmark::kMillisecond);

// Prints the figures the comparison is about after the usual table.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Aggregates such as mean or median, and runs without iterations, are no single
            // measurement and would distort the minimum.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            const std::string kind = name.substr(0, slash);
            // "BM_FullParse/10000" splits into the kind "BM_FullParse" and n = 10000. stol stops
            // at the first non-digit, so a further suffix does no harm, but a benchmark registered
            // without Arg would make it throw.
            const long n = std::stol(name.substr(slash + 1));
            // With repetitions, the fastest run is the one least disturbed.
            const double ms = run.GetAdjustedRealTime(); // already in ms
            // Inserts only the first time for a kind; later runs meet the stored time and can only
            // lower it.
            auto [it, inserted] = m_ms[n].try_emplace(kind, ms);
            if (!inserted)
                it->second = std::min(it->second, ms);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%10s %12s %12s %8s %16s\n", "comments", "full ms", "json ms", "ratio", "comments/s");
        for (const auto &[n, byKind] : m_ms) {
            const auto full = byKind.find("BM_FullParse");
            const auto json = byKind.find("BM_JsonParse");
            // A benchmark filter can leave out one half of a pair, and then there is no ratio to
            // print.
            if (full == byKind.end() || json == byKind.end())
                continue;
            // With 100 ms full and 62.5 ms bare for 50000 comments, the row shows a ratio of 1.60
            // and 500000 comments per second.
            std::printf("%10ld %12.2f %12.2f %8.2f %16.0f\n", n, full->second, json->second,
                        full->second / json->second, double(n) / (full->second / 1000.0));
        }
        std::printf("targets: ratio <= 2.0, 50000 comments < 150 ms\n");
    }

private:
    std::map<long, std::map<std::string, double>> m_ms;
};

} // namespace

int main(int argc, char **argv)
{
    // Must come before the run, since it takes filter and repetition flags out of the arguments.
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
