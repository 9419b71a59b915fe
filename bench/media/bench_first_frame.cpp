// From the load call to the first frame on screen: the program's video surface
// (createVideoPipeline, VideoSurface in a Qt Quick window, OpenGL path) against
// a bare libmpv render client, on the same clip from the same loopback server.
// Also the process CPU time per second of playback for both. And from a play
// request to the first frame, through the bridge and the stand-in service
// (PlayerViewState resolving, choosing and opening), against the bare client
// opening the same address with the same headers; and the same from a play
// request handed to a view that was already waiting for it, as the watch page
// hands it once the title's detail is in.
#include "BareMpvClient.h"
#include "BenchLoop.h"
#include "Spread.h"
#include "MediaFixture.h"
#include "SessionOnStandIn.h"
#include "playback/session/ProbeState.h"
#include "SilentPlayerFactory.h"
#include "MediaPlayerFactory.h"
#include "MpvCore.h"
#include "VideoPipeline.h"
#include "VideoSurface.h"
#include "playback/log/PlayerLog.h"
#include "playback/log/PlayerLogWriter.h"
#include "time/Clock.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <sys/resource.h>

using namespace tavik;
using namespace tavik::media;
using SteadyClock = std::chrono::steady_clock;
using tavik::test::MediaFixture;

namespace {
constexpr const char *kClip = "/clip720.mp4";
constexpr int kPlaySeconds = 4;

// When each step of the player log was written, in ms after the play
// request, by step (the line's first word, with its occurrence when the step
// repeats), in the order the steps came in the first run.
struct StepTimes {
    std::vector<QString> order;
    std::map<QString, std::vector<double>> ms;

    void add(const QString &step, double at)
    {
        if (!ms.count(step))
            order.push_back(step);
        ms[step].push_back(at);
    }
};

struct Results {
    std::vector<double> surfaceMs, bareMs, surfaceCpu, bareCpu;
    std::vector<double> requestMs, requestBareMs;
    std::vector<double> waitedMs, waitedBareMs;
    StepTimes requestSteps, waitedSteps;
} g_results;


using bench::cpuSeconds;
using bench::spin;

// CPU seconds per second of playback over `seconds` of wall time.
double cpuPerSecond(int seconds)
{
    const double cpu0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuSeconds() - cpu0) / (t.elapsed() / 1000.0);
}

using bench::applyOptions;

// One load of the surface in `window`; false (with `error`) when it could not
// be measured. The window outlives the loads, as the program's does: every
// player view opens in the one window, whose render thread and OpenGL context
// (with their compiled shaders and grown heap) are there from the start.
bool measureSurface(QQuickWindow &window, std::string *error)
{
    {
        auto *surface = new VideoSurface(window.contentItem());
        surface->setSize(QSizeF(1280, 720));
        window.show();
        spin([&] { return window.isExposed(); }, 5000);

        test::SilentPlayerFactory factory;
        VideoPipeline pipeline = createVideoPipeline(factory, true, QStringLiteral("auto-safe"), {});
        surface->setController(pipeline.videoController.get());
        QTemporaryDir cache;
        bool optionsDone = false;
        auto options = applyOptions(pipeline, cache.path(), &optionsDone);

        if (!spin([&] { return optionsDone; }, 15000)) {
            *error = "video output not ready";
            return false;
        }
        if (surface->renderPath() != QLatin1String("opengl")) {
            *error = "no OpenGL scene graph";
            return false;
        }
        std::atomic<bool> shown{false};
        std::atomic<qint64> shownAt{0};
        const auto swapped = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
            if (surface->firstFrameShown() && surface->videoRect().width() > 1 && !shown.exchange(true))
                shownAt = SteadyClock::now().time_since_epoch().count();
        }, Qt::DirectConnection);

        const auto start = SteadyClock::now();
        auto open = pipeline.player->open(MediaFixture::instance().url(kClip),
                                          {{QStringLiteral("Referer"), QString::fromLatin1(MediaFixture::requiredReferer())}}, true);
        const bool ok = spin([&] { return shown.load(); }, 15000);
        QObject::disconnect(swapped);
        if (!ok) {
            *error = "no first frame";
            return false;
        }
        const double ms = std::chrono::duration<double, std::milli>(SteadyClock::duration(shownAt.load()) - start.time_since_epoch()).count();
        g_results.surfaceMs.push_back(ms);
        g_results.surfaceCpu.push_back(cpuPerSecond(kPlaySeconds));

        surface->setController(nullptr);
        pipeline.videoController->dispose();
        pipeline.player->dispose();
        delete surface;
        // The render thread frees the render context when the picture's node goes.
        spin([] { return false; }, 100);
        MpvCore::waitForPendingDestroys(std::chrono::seconds(10));
    }
    return true;
}

// Starts a core in the client's window and loads `url`: the time from the
// load call to the first frame on screen, or none (with `error`).
std::optional<double> loadBare(BareMpvClient &client, const QString &url, const QList<QByteArray> &headers,
                               const char *noFrame, std::string *error)
{
    client.show();
    spin([&] { return client.isExposed(); }, 5000);
    if (!client.start()) {
        *error = "bare client could not start";
        return std::nullopt;
    }
    spin([] { return false; }, 50);
    const auto start = SteadyClock::now();
    client.load(url, headers);
    if (!spin([&] { return client.firstFrameShown().has_value(); }, 15000)) {
        *error = noFrame;
        return std::nullopt;
    }
    return std::chrono::duration<double, std::milli>(*client.firstFrameShown() - start).count();
}

// One load of the bare client in its window, which outlives the loads as the
// surface's does: each load gets a core and a render context of its own.
bool measureBare(BareMpvClient &client, std::string *error)
{
    const auto ms = loadBare(client, MediaFixture::instance().url(kClip),
                             {"Referer: " + MediaFixture::requiredReferer()}, "no first frame", error);
    if (!ms)
        return false;
    g_results.bareMs.push_back(*ms);
    g_results.bareCpu.push_back(cpuPerSecond(kPlaySeconds));
    client.stop();
    return true;
}

// The address and headers the session opened last, for the bare client.
struct OpenedSource {
    QString url;
    QList<QByteArray> headers;
};

// The player log's stamped lines written after `sinceMicros` (wall clock),
// with the texture's registration and the first frame beside them.
void collectSteps(const QString &logFile, qint64 sinceMicros, const std::vector<std::pair<QString, double>> &marks,
                  StepTimes &into)
{
    PlayerLogWriter::instance().waitForWrites(std::chrono::seconds(5));
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    std::vector<std::pair<double, QString>> steps;
    std::map<QString, int> seen;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString stamp = line.section(QLatin1Char(' '), 0, 0);
        const QDateTime at = QDateTime::fromString(stamp.left(23), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        if (!at.isValid())
            continue;
        const qint64 micros = at.toMSecsSinceEpoch() * 1000 + stamp.mid(23).leftJustified(3, QLatin1Char('0')).toLongLong();
        if (micros < sinceMicros)
            continue;
        QString step = line.section(QLatin1Char(' '), 1, 1);
        if (step == QLatin1String("open"))
            step = QStringLiteral("open ok");
        if (const int n = ++seen[step]; n > 1)
            step += QStringLiteral(" #%1").arg(n);
        steps.emplace_back((micros - sinceMicros) / 1000.0, step);
    }
    for (const auto &[step, at] : marks)
        steps.emplace_back(at, step);
    std::stable_sort(steps.begin(), steps.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[at, step] : steps)
        into.add(step, at);
}

// What the watch page waits before it hands the request (the title's
// detail from the stand-in).
constexpr int kDetailWaitMs = 300;

// From the play request to the first frame shown, through the bridge. With
// `waited`, the view is set up first and handed the request after the
// detail's wait; the time counts from the hand-over.
bool measureRequest(test::SessionOnStandIn &standIn, OpenedSource *opened, bool waited, std::string *error)
{
    std::atomic<bool> shown{false};
    std::atomic<qint64> shownAt{0};
    const auto connection = QObject::connect(&standIn.window(), &QQuickWindow::frameSwapped, &standIn.window(), [&] {
        if (standIn.surface().firstFrameShown() && !shown.exchange(true))
            shownAt = SteadyClock::now().time_since_epoch().count();
    }, Qt::DirectConnection);
    const PlayRequest request = test::demoEpisode(QStringLiteral("第1集"));
    auto start = SteadyClock::now();
    qint64 startWall = Clock::instance().wallMicros();
    if (waited) {
        standIn.start(std::nullopt);
        spin([] { return false; }, kDetailWaitMs);
        start = SteadyClock::now();
        startWall = Clock::instance().wallMicros();
        standIn.switchTo(request);
    } else {
        standIn.start(request);
    }
    PlayerViewState &state = standIn.state();
    std::optional<double> textureAt;
    const auto sinceStart = [&] { return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count(); };
    QMetaObject::Connection registered;
    if (media::VideoController *controller = state.context().pipeline.videoController.get()) {
        if (controller->textureId())
            textureAt = 0;
        registered = QObject::connect(controller, &media::VideoController::textureIdChanged, controller, [&, controller] {
            if (controller->textureId() && !textureAt)
                textureAt = sinceStart();
        });
    }
    const bool ok = spin([&] { return shown.load(); }, 20000);
    QObject::disconnect(connection);
    QObject::disconnect(registered);
    if (!ok) {
        *error = "no first frame after the play request";
        return false;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(SteadyClock::duration(shownAt.load()) - start.time_since_epoch()).count();
    (waited ? g_results.waitedMs : g_results.requestMs).push_back(ms);
    std::vector<std::pair<QString, double>> marks = {{QStringLiteral("(first frame shown)"), ms}};
    if (textureAt && *textureAt > 0)
        marks.emplace_back(QStringLiteral("(texture registered)"), *textureAt);
    state.context().log->flushPlayerLog();
    collectSteps(state.context().log->file(), startWall, marks,
                 waited ? g_results.waitedSteps : g_results.requestSteps);
    const ActiveSource &source = state.context().probe->activeSource();
    opened->url = source.url().value_or(QString());
    opened->headers.clear();
    for (const auto &[name, value] : source.headers())
        opened->headers << (name + QStringLiteral(": ") + value).toUtf8();
    standIn.stop();
    return true;
}

// The bare open of the address the session opened, in a window that outlives
// the rounds as the session's does.
bool measureRequestBare(BareMpvClient &client, const OpenedSource &opened, std::vector<double> &into,
                        std::string *error)
{
    const auto ms = loadBare(client, opened.url, opened.headers, "no first frame of the service's address", error);
    if (!ms)
        return false;
    into.push_back(*ms);
    client.stop();
    return true;
}

void playRequestRounds(benchmark::State &state, bool waited)
{
    test::SessionOnStandIn standIn;
    if (!standIn.problem().isEmpty()) {
        state.SkipWithError(standIn.problem().toStdString().c_str());
        return;
    }
    OpenedSource opened;
    BareMpvClient client;
    std::vector<double> &times = waited ? g_results.waitedMs : g_results.requestMs;
    for (auto _ : state) {
        std::string error;
        if (!measureRequest(standIn, &opened, waited, &error)
            || !measureRequestBare(client, opened, waited ? g_results.waitedBareMs : g_results.requestBareMs, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(times.back() / 1000.0);
    }
}

void BM_PlayRequestFirstFrame(benchmark::State &state) { playRequestRounds(state, false); }
BENCHMARK(BM_PlayRequestFirstFrame)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

void BM_WaitedRequestFirstFrame(benchmark::State &state) { playRequestRounds(state, true); }
BENCHMARK(BM_WaitedRequestFirstFrame)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

// Both clients in turn, in alternating order, so that both see the same machine.
void BM_FirstFrame(benchmark::State &state)
{
    QQuickWindow window;
    window.resize(1280, 720);
    BareMpvClient client;
    // One load of each first, not counted: the disk, shader and decoder
    // caches are then warm for every measured load alike.
    {
        std::string error;
        if (!measureSurface(window, &error) || !measureBare(client, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        g_results.surfaceMs.clear();
        g_results.bareMs.clear();
        g_results.surfaceCpu.clear();
        g_results.bareCpu.clear();
    }
    int round = 0;
    for (auto _ : state) {
        std::string error;
        const bool surfaceFirst = round++ % 2 == 0;
        const bool ok = surfaceFirst ? measureSurface(window, &error) && measureBare(client, &error)
                                     : measureBare(client, &error) && measureSurface(window, &error);
        if (!ok) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(g_results.surfaceMs.back() / 1000.0);
    }
    state.counters["surface_ms"] = g_results.surfaceMs.empty() ? 0 : g_results.surfaceMs.back();
}
BENCHMARK(BM_FirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

double median(const std::vector<double> &v) { return bench::spreadOf(v).median; }

void printSpread(const char *what, const std::vector<double> &v, const char *unit)
{
    const bench::Spread s = bench::spreadOf(v);
    std::printf("  %-17s %8.1f %s [IQR %.1f-%.1f, range %.1f-%.1f]\n", what, s.median, unit, s.q1, s.q3, s.min, s.max);
}

void printSteps(const StepTimes &steps)
{
    std::printf("  steps, median ms after the request (player log stamps):\n");
    std::vector<std::pair<double, QString>> rows;
    for (const QString &step : steps.order)
        rows.emplace_back(median(steps.ms.at(step)), step);
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[at, step] : rows)
        std::printf("    %7.1f  %s\n", at, qPrintable(step));
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    MediaFixture::addClip(QStringLiteral("clip720"), 1280, 720, 8);
    if (!MediaFixture::instance().errorText().isEmpty()) {
        std::fprintf(stderr, "media fixture: %s\n", qPrintable(MediaFixture::instance().errorText()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double s = median(g_results.surfaceMs);
    const double b = median(g_results.bareMs);
    std::printf("\nload -> first frame shown, 1280x720 clip, %zu / %zu alternating runs after a warm-up (load average %.1f):\n",
                g_results.surfaceMs.size(), g_results.bareMs.size(), loadAverage());
    printSpread("VideoSurface", g_results.surfaceMs, "ms");
    printSpread("bare libmpv", g_results.bareMs, "ms");
    std::printf("  ratio             %8.2f (target <= 1.30)\n", b > 0 ? s / b : 0.0);
    // Each surface load against the bare load next to it: the machine's
    // load moves both alike, so this spread is the one to read.
    std::vector<double> pairs;
    for (size_t i = 0; i < std::min(g_results.surfaceMs.size(), g_results.bareMs.size()); ++i)
        pairs.push_back(g_results.bareMs[i] > 0 ? g_results.surfaceMs[i] / g_results.bareMs[i] : 0);
    const bench::Spread pair = bench::spreadOf(pairs);
    std::printf("  ratio of each pair  median %.2f [IQR %.2f-%.2f, range %.2f-%.2f]\n", pair.median, pair.q1, pair.q3,
                pair.min, pair.max);
    const double r = median(g_results.requestMs);
    const double rb = median(g_results.requestBareMs);
    std::printf("play request -> first frame shown, through the bridge and the stand-in, median of %zu / %zu runs:\n",
                g_results.requestMs.size(), g_results.requestBareMs.size());
    printSpread("PlayerViewState", g_results.requestMs, "ms");
    printSpread("bare libmpv open", g_results.requestBareMs, "ms");
    std::printf("  ratio             %8.2f (target <= 1.50)\n", rb > 0 ? r / rb : 0.0);
    printSteps(g_results.requestSteps);
    const double w = median(g_results.waitedMs);
    const double wb = median(g_results.waitedBareMs);
    std::printf("play request handed to a view that waited %d ms for it -> first frame shown, median of %zu / %zu runs:\n",
                kDetailWaitMs, g_results.waitedMs.size(), g_results.waitedBareMs.size());
    printSpread("PlayerViewState", g_results.waitedMs, "ms");
    printSpread("bare libmpv open", g_results.waitedBareMs, "ms");
    std::printf("  ratio             %8.2f (target <= 1.50)\n", wb > 0 ? w / wb : 0.0);
    printSteps(g_results.waitedSteps);
    std::printf("CPU time per second of playback (process, median):\n");
    std::printf("  VideoSurface      %8.2f s/s\n", median(g_results.surfaceCpu));
    std::printf("  bare libmpv       %8.2f s/s\n", median(g_results.bareCpu));
    MpvCore::waitForPendingDestroys(std::chrono::seconds(10));
    return 0;
}
