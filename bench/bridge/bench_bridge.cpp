// Round trip of a small command through sendCommand's path (client, worker
// thread, library, reply back on the main thread) next to direct calls of
// the library's command entry in the same run, and 10,000 requests in flight.
#include "bridge/BridgeClient.h"
#include "bridge/BridgeProtocol.h"
#include "bridge/ServiceLibrary.h"
#include "platform/DynamicLibrary.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace tavik;
using json = nlohmann::ordered_json;
using Steady = std::chrono::steady_clock;

namespace {

const QString kCommand = QStringLiteral("app.get_host_config");
constexpr int kWarmUp = 2'000;
constexpr int kSamples = 20'000;
constexpr int kInFlight = 10'000;

struct Stats {
    double p50 = 0, p99 = 0, mean = 0;
};

// Needs at least one sample, since both percentiles index the sorted vector. The copy is sorted,
// so the caller's order survives unless it moves the vector in. With 20,000 samples p50 is element
// 10,000 and p99 element 19,800.
Stats statsOf(std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    Stats s;
    s.p50 = us[us.size() / 2];
    s.p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    double sum = 0;
    for (double v : us)
        sum += v;
    s.mean = sum / double(us.size());
    return s;
}

double microsSince(Steady::time_point start)
{
    return std::chrono::duration<double, std::micro>(Steady::now() - start).count();
}

void print(const char *name, const Stats &s)
{
    std::printf("%-44s p50 %8.1f us   p99 %8.1f us   mean %8.1f us\n", name, s.p50, s.p99, s.mean);
}

// The library's entry with a prepared envelope: call and release only.
Stats directEntryCalls(bridge::NativeService &service)
{
    // Built once, outside the loop, so the samples leave out the cost of making the envelope.
    // Every call then sends the same request id.
    const std::string envelope = bridge::buildRequestEnvelope(bridge::makeRequestId(1, 1), kCommand,
                                                              json::object(), service.protocolVersion());
    std::vector<double> samples;
    samples.reserve(kSamples);
    for (int i = 0; i < kWarmUp + kSamples; ++i) {
        const auto start = Steady::now();
        char *reply = service.handleCommandJson(envelope.c_str());
        // The length has to be read before freeString releases the reply, so this scan is part of
        // the timed span.
        const std::size_t size = reply ? std::strlen(reply) : 0;
        service.freeString(reply);
        const double us = microsSince(start);
        // A null or empty reply ends the run, so a call that yields nothing can't pass as a fast
        // one. The check comes after the clock is read.
        if (size == 0)
            std::abort();
        if (i >= kWarmUp)
            samples.push_back(us);
    }
    return statsOf(std::move(samples));
}

// What a worker does for one request, on this thread: envelope, call,
// checks, release.
Stats directExecuteCommand(bridge::NativeService &service)
{
    std::vector<double> samples;
    samples.reserve(kSamples);
    for (int i = 0; i < kWarmUp + kSamples; ++i) {
        const auto start = Steady::now();
        const json data = bridge::executeCommand(service, kCommand, json::object());
        // The clock is read while data is still alive, so freeing the parsed reply is not timed.
        const double us = microsSince(start);
        if (data.is_null())
            std::abort();
        if (i >= kWarmUp)
            samples.push_back(us);
    }
    return statsOf(std::move(samples));
}

// Sends one request at a time: the next starts only after the previous reply has arrived. The
// arguments are references used across suspensions, so the caller must keep them alive until done
// is set, which happens last.
QCoro::Task<> roundTrips(BridgeClient &client, std::vector<double> &samples, bool &done)
{
    // Awaited first so that starting the workers doesn't fall into a sample.
    co_await client.ensureWorkerPool();
    for (int i = 0; i < kWarmUp + kSamples; ++i) {
        const auto start = Steady::now();
        const BridgeReply reply = co_await client.requestOverBridge(kCommand, json::object());
        const double us = microsSince(start);
        if (std::get<json>(reply).is_null())
            std::abort();
        if (i >= kWarmUp)
            samples.push_back(us);
    }
    done = true;
}

// Adds one to ok or to failed when its request ends, and the caller waits on their sum. The
// counters are plain ints because replies come back on the main thread.
QCoro::Task<> oneOfMany(BridgeClient &client, int &ok, int &failed)
{
    try {
        co_await client.requestOverBridge(kCommand, json::object());
        ++ok;
    } catch (const AppError &) {
        ++failed;
    }
}

template <class Pred>
void runUntil(Pred pred)
{
    // Replies reach the waiting coroutines through this thread's event loop, so the condition is
    // tested again after each round of events.
    while (!pred())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString binDir = QStringLiteral(TAVIK_BENCH_BIN_DIR);

    bridge::NativeService service;
    try {
        service = bridge::createNativeService(QStringLiteral("0.1.0"), {binDir, {}});
    } catch (const AppError &error) {
        std::fprintf(stderr, "no service library: %s\n", qPrintable(error.toString()));
        return 1;
    }

    std::printf("command %s, %d samples each after %d warm-up calls\n", qPrintable(kCommand), kSamples, kWarmUp);
    // Both direct runs finish before the client exists, so its workers don't compete with them.
    const Stats entry = directEntryCalls(service);
    const Stats execute = directExecuteCommand(service);

    BridgeOptions options;
    options.library.directory = binDir;
    BridgeClient client(options);
    std::vector<double> samples;
    samples.reserve(kSamples);
    bool done = false;
    // The coroutine starts at once and runs on after the returned task is dropped; done tells when
    // samples may be moved out.
    roundTrips(client, samples, done);
    runUntil([&] { return done; });
    const Stats bridged = statsOf(std::move(samples));

    print("direct: library entry (call + free)", entry);
    print("direct: executeCommand (envelope + checks)", execute);
    print("sendCommand round trip", bridged);
    // A difference of percentiles, not a percentile of differences: medians of 20 and 35 us would
    // print 15.
    std::printf("%-44s p50 %8.1f us   p99 %8.1f us\n", "added by the bridge (vs library entry)",
                bridged.p50 - entry.p50, bridged.p99 - entry.p99);

    int ok = 0, failed = 0;
    const auto start = Steady::now();
    for (int i = 0; i < kInFlight; ++i)
        oneOfMany(client, ok, failed);
    // Read before this thread processes events again, so replies still waiting for the event loop
    // count as pending.
    const int pendingAtPeak = client.pendingCount();
    runUntil([&] { return ok + failed == kInFlight; });
    // Covers sending as well as waiting; 500 ms would give 20,000 requests/s.
    const double ms = microsSince(start) / 1000.0;
    std::printf("%d in flight (peak pending %d): %d ok, %d failed, %d lost, %.1f ms, %.0f requests/s\n",
                kInFlight, pendingAtPeak, ok, failed, kInFlight - ok - failed, ms, kInFlight / (ms / 1000.0));
    return failed == 0 ? 0 : 1;
}
