// The bullet-comment renderer over a dense minute, in a real Qt Quick window
// (OpenGL on Xvfb): GUI-thread time per frame (tick plus scene update),
// render-thread time, pictures built per second, allocations per steady
// frame; then the process's CPU use while a 720p clip plays under the
// renderer, with the dense comments, with a few and with none, in rotating
// spans, with the frames the window drew and the clip's frames libmpv
// dropped (never shown) in each.
#include "BenchLoop.h"
#include "DenseFeed.h"
#include "MediaFixture.h"
#include "SilentPlayerFactory.h"
#include "VideoPipeline.h"
#include "VideoSurface.h"
#include "danmaku/DanmakuFrameTicker.h"
#include "danmaku/DanmakuRenderer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <mutex>
#include <new>
#include <sys/resource.h>
#include <vector>

using namespace tavik;
using SteadyClock = std::chrono::steady_clock;

// --- allocation counting, on the threads and spans that ask for it ---
// TAVIK_BENCH_ALLOC_TRACE=1 also prints where the first counted allocations
// of the measured span came from.
namespace {
thread_local bool t_counting = false;
std::atomic<qint64> g_allocations{0};
// Of those, the ones Qt makes to schedule the window's next frame: an item's
// update() on a window with no frame request pending starts the platform
// window's update timer, and registering a timer allocates its record (the
// traces show it under QQuickItemPrivate::dirty). Any animated item pays it
// once per frame. Told apart by the caller, which costs no unwinding inside
// the timed spans: the renderer itself starts no timers in a steady frame.
std::atomic<qint64> g_timerRecords{0};
const char *g_registerTimer = nullptr;
size_t g_registerTimerSize = 0;

void resolveTimerRegistration()
{
    void *f = dlsym(RTLD_DEFAULT, "_ZN14QTimerInfoList13registerTimerEixN2Qt9TimerTypeEP7QObject");
    Dl_info info{};
    ElfW(Sym) *symbol = nullptr;
    if (f && dladdr1(f, &info, reinterpret_cast<void **>(&symbol), RTLD_DL_SYMENT) && symbol) {
        g_registerTimer = static_cast<const char *>(f);
        g_registerTimerSize = symbol->st_size;
    }
}

bool calledFromTimerRegistration(const void *caller)
{
    const auto *c = static_cast<const char *>(caller);
    return g_registerTimer && c >= g_registerTimer && c < g_registerTimer + g_registerTimerSize;
}

constexpr int kTraceDepth = 14;
constexpr int kTraces = 24;
std::atomic<bool> g_tracing{false};
std::atomic<int> g_traced{0};
void *g_traceFrames[kTraces][kTraceDepth];
int g_traceDepths[kTraces];

void traceAllocation()
{
    if (!g_tracing.load(std::memory_order_relaxed))
        return;
    const int slot = g_traced.fetch_add(1);
    if (slot < kTraces) {
        t_counting = false; // backtrace() must not count itself
        g_traceDepths[slot] = backtrace(g_traceFrames[slot], kTraceDepth);
        t_counting = true;
    }
}
} // namespace

void *operator new(std::size_t size)
{
    if (t_counting) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        if (calledFromTimerRegistration(__builtin_return_address(0)))
            g_timerRecords.fetch_add(1, std::memory_order_relaxed);
        traceAllocation();
    }
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return operator new(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    if (t_counting)
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void *operator new[](std::size_t size, const std::nothrow_t &t) noexcept
{
    return operator new(size, t);
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

qint64 micros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch()).count();
}

struct Frame {
    qint64 tickMicros = 0;
    qint64 syncMicros = 0;
    qint64 renderMicros = 0;
    qint64 allocations = 0;
    qint64 tickAllocations = 0;
    qint64 timerRecords = 0;
    bool steady = true;
    int onScreen = 0;
};

// What one frame gathers until it is swapped.
struct FrameProbe {
    std::mutex lock;
    Frame current;
    std::vector<Frame> frames;
    qint64 syncStart = 0;
    qint64 renderStart = 0;
    qint64 allocationsAtSync = 0;
    qint64 timerRecordsAtSync = 0;
    bool recording = false;

    void finish(int onScreen)
    {
        std::lock_guard g(lock);
        current.onScreen = onScreen;
        if (recording)
            frames.push_back(current);
        current = Frame{};
    }
};

FrameProbe g_probe;

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

using bench::cpuSeconds;
using bench::spin;

void wait(int ms)
{
    spin([] { return false; }, ms);
}

// Each comment's step at each repaint of the scroll layer, as a share of its
// path (view width plus its own), so that wide and narrow comments compare:
// even motion gives equal steps. Recorded while `recording` is set.
struct StepProbe {
    bool recording = false;
    DanmakuRenderer *renderer = nullptr;
    qint64 lastRepaint = -1;
    QHash<quint64, double> lastX;
    std::vector<double> steps;

    void afterTick()
    {
        if (!recording || !renderer)
            return;
        DanmakuRendererState &s = renderer->rendererState();
        if (s.repaintValue() == lastRepaint)
            return;
        lastRepaint = s.repaintValue();
        const double w = s.viewWidth();
        for (const DanmakuItem &item : s.scrollItems()) {
            if (item.expired || !item.drawTick)
                continue;
            const auto it = lastX.constFind(item.id);
            if (it != lastX.constEnd() && *it < w)
                steps.push_back((*it - item.xPos) / (w + item.width));
            lastX.insert(item.id, item.xPos);
        }
    }
    void start()
    {
        lastX.clear();
        steps.clear();
        lastRepaint = -1;
        recording = true;
    }
};
StepProbe g_steps;

// A renderer whose ticks are timed and whose allocations are counted.
DanmakuRenderer *makeRenderer(QQuickItem *parent)
{
    DanmakuRendererEnv env;
    env.makeTicker = [](DanmakuTicker::TickFn fn) {
        return makeDanmakuFrameTicker([fn = std::move(fn)](std::chrono::microseconds t) {
            const qint64 start = micros();
            t_counting = true;
            const qint64 before = g_allocations.load();
            const qint64 recordsBefore = g_timerRecords.load();
            fn(t);
            const qint64 allocated = g_allocations.load() - before;
            const qint64 records = g_timerRecords.load() - recordsBefore;
            t_counting = false;
            g_steps.afterTick();
            std::lock_guard g(g_probe.lock);
            g_probe.current.timerRecords += records;
            g_probe.current.tickMicros += micros() - start;
            g_probe.current.allocations += allocated;
            g_probe.current.tickAllocations += allocated;
        });
    };
    auto *renderer = new DanmakuRenderer(std::move(env), parent);
    DanmakuLookInputs inputs;
    renderer->setOptions(buildDanmakuRenderOptions(inputs));
    return renderer;
}

void probeWindow(QQuickWindow &window, DanmakuRenderer *renderer)
{
    QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window, [] {
        g_probe.syncStart = micros();
        t_counting = true;
        g_probe.allocationsAtSync = g_allocations.load();
        g_probe.timerRecordsAtSync = g_timerRecords.load();
    }, Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::afterSynchronizing, &window, [] {
        t_counting = false;
        std::lock_guard g(g_probe.lock);
        g_probe.current.syncMicros += micros() - g_probe.syncStart;
        g_probe.current.allocations += g_allocations.load() - g_probe.allocationsAtSync;
        g_probe.current.timerRecords += g_timerRecords.load() - g_probe.timerRecordsAtSync;
    }, Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::beforeRendering, &window, [] { g_probe.renderStart = micros(); },
                     Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::afterRendering, &window, [] {
        std::lock_guard g(g_probe.lock);
        g_probe.current.renderMicros += micros() - g_probe.renderStart;
    }, Qt::DirectConnection);
    // Items and pictures counted on the GUI side; a frame in which the lists
    // or the pictures changed is not steady.
    static qint64 lastTextures = 0;
    static size_t lastScroll = 0, lastStatic = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [renderer] {
        DanmakuRendererState &s = renderer->rendererState();
        const size_t scroll = s.scrollItems().size();
        const size_t fixed = s.staticItems().size();
        const qint64 textures = renderer->stats().texturesUploaded;
        {
            std::lock_guard g(g_probe.lock);
            g_probe.current.steady = scroll == lastScroll && fixed == lastStatic && textures == lastTextures;
        }
        lastScroll = scroll;
        lastStatic = fixed;
        lastTextures = textures;
        int live = static_cast<int>(fixed);
        for (const DanmakuItem &item : s.scrollItems())
            live += item.expired ? 0 : 1;
        g_probe.finish(live);
    }, Qt::DirectConnection);
}

void denseMinute(int seconds)
{
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(1280, 720);
    DanmakuRenderer *renderer = makeRenderer(window.contentItem());
    renderer->setSize(QSizeF(1280, 720));
    probeWindow(window, renderer);
    window.show();
    spin([&] { return window.isExposed(); }, 5000);
    std::printf("scene graph: %s, render loop: %s\n",
                window.rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL ? "OpenGL" : "other",
                qgetenv("QSG_RENDER_LOOP").isEmpty() ? "default" : qgetenv("QSG_RENDER_LOOP").constData());

    bench::DenseFeed feed(renderer->handle(), 14, 6);
    feed.start();
    // Fill the screen before measuring.
    wait(12000);
    resolveTimerRegistration();
    const qint64 built0 = renderer->rendererState().picturesBuilt();
    const qint64 added0 = feed.added();
    {
        std::lock_guard g(g_probe.lock);
        g_probe.recording = true;
    }
    if (qEnvironmentVariableIsSet("TAVIK_BENCH_ALLOC_TRACE")) {
        void *warm[2];
        backtrace(warm, 2); // loads the unwinder before the span
        g_tracing = true;
    }
    QElapsedTimer t;
    t.start();
    wait(seconds * 1000);
    {
        std::lock_guard g(g_probe.lock);
        g_probe.recording = false;
    }
    const double span = t.elapsed() / 1000.0;
    feed.stop();

    std::vector<double> gui, tick, sync, render, onScreen;
    std::vector<double> steadyAllocations;
    double steadyTickAllocations = 0;
    double steadyTimerRecords = 0;
    qint64 steadyFrames = 0;
    for (const Frame &f : g_probe.frames) {
        gui.push_back((f.tickMicros + f.syncMicros) / 1000.0);
        tick.push_back(f.tickMicros / 1000.0);
        sync.push_back(f.syncMicros / 1000.0);
        render.push_back(f.renderMicros / 1000.0);
        onScreen.push_back(f.onScreen);
        if (f.steady) {
            ++steadyFrames;
            steadyAllocations.push_back(static_cast<double>(f.allocations));
            steadyTickAllocations += static_cast<double>(f.tickAllocations);
            steadyTimerRecords += static_cast<double>(f.timerRecords);
        }
    }
    double meanOnScreen = 0;
    for (double v : onScreen)
        meanOnScreen += v;
    meanOnScreen /= std::max<size_t>(1, onScreen.size());
    double allocationSum = 0;
    for (double v : steadyAllocations)
        allocationSum += v;

    std::printf("\ndense minute: %.0f s, %zu frames (%.1f fps), %lld comments added (%.1f/s), on screen mean %.0f, "
                "max %.0f\n",
                span, gui.size(), gui.size() / span, static_cast<long long>(feed.added() - added0),
                (feed.added() - added0) / span, meanOnScreen, percentile(onScreen, 1.0));
    std::printf("  GUI thread (tick + scene update) p50 %.3f ms  p99 %.3f ms  max %.3f ms   (target p99 <= 1 ms)\n",
                percentile(gui, 0.5), percentile(gui, 0.99), percentile(gui, 1.0));
    std::printf("    tick          p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", percentile(tick, 0.5),
                percentile(tick, 0.99), percentile(tick, 1.0));
    std::printf("    scene update  p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", percentile(sync, 0.5),
                percentile(sync, 0.99), percentile(sync, 1.0));
    std::printf("  render thread       p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", percentile(render, 0.5),
                percentile(render, 0.99), percentile(render, 1.0));
    std::printf("  pictures built      %.1f per second\n",
                (renderer->rendererState().picturesBuilt() - built0) / span);
    std::printf("  steady frames       %lld; allocations per steady frame: mean %.3f, max %.0f   (target 0)\n",
                static_cast<long long>(steadyFrames), steadyFrames ? allocationSum / steadyFrames : 0.0,
                percentile(steadyAllocations, 1.0));
    std::printf("    of which in the tick: mean %.3f\n", steadyFrames ? steadyTickAllocations / steadyFrames : 0.0);
    std::printf("    of which timer records (Qt's request for the next frame, under QQuickItem::update): mean %.3f\n",
                steadyFrames ? steadyTimerRecords / steadyFrames : 0.0);
    std::printf("    the renderer's own: mean %.3f\n",
                steadyFrames ? (allocationSum - steadyTimerRecords) / steadyFrames : 0.0);
    renderer->handle()->clear();
    if (g_tracing.exchange(false)) {
        for (int i = 0; i < std::min<int>(kTraces, g_traced.load()); ++i) {
            std::fprintf(stderr, "counted allocation %d:\n", i + 1);
            backtrace_symbols_fd(g_traceFrames[i], g_traceDepths[i], 2);
        }
    }

    // What Qt itself allocates to schedule a frame for a changed item, for
    // comparison: the tick asks for one at each repaint.
    auto *plain = new QQuickItem(window.contentItem());
    plain->setFlag(QQuickItem::ItemHasContents);
    qint64 requestAllocations = 0;
    for (int i = 0; i < 20; ++i) {
        wait(40);
        t_counting = true;
        const qint64 before = g_allocations.load();
        plain->update();
        requestAllocations = std::max(requestAllocations, g_allocations.load() - before);
        t_counting = false;
    }
    std::printf("  for comparison, one QQuickItem::update() of a plain item: up to %lld allocations\n",
                static_cast<long long>(requestAllocations));
}

QCoro::Task<void> readProperty(std::shared_ptr<media::MediaPlayer> player, QString name, QString *out, bool *done)
{
    *out = co_await player->getProperty(name);
    *done = true;
}

// Video frames libmpv dropped so far (late at the output or in the decoder):
// a frame the window never showed.
qint64 droppedFrames(const std::shared_ptr<media::MediaPlayer> &player)
{
    qint64 sum = 0;
    for (const QString &name : {QStringLiteral("frame-drop-count"), QStringLiteral("decoder-frame-drop-count")}) {
        QString value;
        bool done = false;
        auto task = readProperty(player, name, &value, &done);
        spin([&] { return done; }, 2000);
        sum += value.toLongLong();
    }
    return sum;
}

// Evenness of the comments' motion: p90 / p50 of their steps.
double evenness(const std::vector<double> &steps)
{
    const double p50 = percentile(steps, 0.5);
    return p50 > 0 ? percentile(steps, 0.9) / p50 : 0.0;
}

// What paces the window's frames here: the screen's reported rate, and the
// frames a window draws while comments move over nothing else (the rate the
// display gives; under Xvfb no vsync blocks the swap, and Qt's render loop
// paces the frames by its own timer at the screen's reported rate).
double displayRate()
{
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(1280, 720);
    DanmakuRenderer *renderer = makeRenderer(window.contentItem());
    renderer->setSize(QSizeF(1280, 720));
    window.show();
    spin([&] { return window.isExposed(); }, 5000);
    std::atomic<qint64> frames{0};
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&frames] { ++frames; }, Qt::DirectConnection);
    bench::DenseFeed feed(renderer->handle(), 2, 1000);
    feed.start();
    wait(1500);
    const qint64 frames0 = frames.load();
    QElapsedTimer t;
    t.start();
    wait(4000);
    const double rate = (frames.load() - frames0) / (t.elapsed() / 1000.0);
    feed.stop();
    const QScreen *screen = window.screen();
    std::printf("\ndisplay: the screen reports %.1f Hz; a window with only moving comments draws %.1f frames/s "
                "(render loop %s)\n",
                screen ? screen->refreshRate() : 0.0, rate,
                qgetenv("QSG_RENDER_LOOP").isEmpty() ? "default" : qgetenv("QSG_RENDER_LOOP").constData());
    window.close();
    wait(200);
    return rate;
}

// Process CPU seconds per second over alternating spans of playback of one
// clip with the dense comments (with no limit and with the limit of 30),
// with a few and with none; the window's frames and the comments' evenness
// in each.
bool playingComparison(const QString &clip, int clipFps, int spanSeconds, int rounds)
{
    QQuickWindow window;
    window.resize(1280, 720);
    auto *surface = new VideoSurface(window.contentItem());
    surface->setSize(QSizeF(1280, 720));
    DanmakuRenderer *renderer = makeRenderer(window.contentItem());
    renderer->setSize(QSizeF(1280, 720));
    window.show();
    spin([&] { return window.isExposed(); }, 5000);

    test::SilentPlayerFactory factory;
    media::VideoPipeline pipeline = media::createVideoPipeline(factory, true, QStringLiteral("auto-safe"), {});
    surface->setController(pipeline.videoController.get());
    QTemporaryDir cache;
    bool optionsDone = false;
    auto options = bench::applyOptions(pipeline, cache.path(), &optionsDone);
    if (!spin([&] { return optionsDone; }, 15000) || surface->renderPath() != QLatin1String("opengl")) {
        std::printf("no OpenGL video output; CPU comparison skipped\n");
        return false;
    }
    auto open = pipeline.player->open(test::MediaFixture::instance().url(QStringLiteral("/") + clip + QStringLiteral(".mp4")),
                                      {{QStringLiteral("Referer"),
                                        QString::fromLatin1(test::MediaFixture::requiredReferer())}},
                                      true);
    if (!spin([&] { return surface->firstFrameShown(); }, 15000)) {
        std::printf("no first frame; CPU comparison skipped\n");
        return false;
    }
    bench::DenseFeed feed(renderer->handle(), 18, 6);
    // Frames the window shows: the comments move at every frame, the clip
    // asks for one at each of its own.
    std::atomic<qint64> frames{0};
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&frames] { ++frames; },
                     Qt::DirectConnection);
    // A few comments too (two a second): frames stay cheap, so the window
    // can draw one at every tick of the comments; the clip's pictures then
    // must not add frames of their own between those.
    bench::DenseFeed fewFeed(renderer->handle(), 2, 1000);
    DanmakuLookInputs look;
    const DanmakuRenderOptions uncapped = buildDanmakuRenderOptions(look);
    look.look.fpsLimit = 30;
    const DanmakuRenderOptions capped = buildDanmakuRenderOptions(look);
    enum Mode { off, few, dense, dense30, modes };
    const char *names[modes] = {"danmaku off      ", "few comments     ", "dense danmaku    ", "dense, limit 30  "};
    std::vector<double> cpu[modes], fps[modes], drops[modes], steps[modes];
    g_steps.renderer = renderer;
    for (int round = 0; round < rounds; ++round) {
        for (int step = 0; step < modes; ++step) {
            const int mode = (round + step) % modes;
            feed.stop();
            fewFeed.stop();
            renderer->handle()->clear();
            renderer->setOptions(mode == dense30 ? capped : uncapped);
            if (mode == off) {
                wait(500);
            } else {
                (mode == few ? fewFeed : feed).start();
                wait(3000); // fill the screen first
            }
            const double cpu0 = cpuSeconds();
            const qint64 frames0 = frames.load();
            const qint64 dropped0 = droppedFrames(pipeline.player);
            g_steps.start();
            QElapsedTimer t;
            t.start();
            wait(spanSeconds * 1000);
            const double span = t.elapsed() / 1000.0;
            g_steps.recording = false;
            cpu[mode].push_back((cpuSeconds() - cpu0) / span);
            fps[mode].push_back((frames.load() - frames0) / span);
            drops[mode].push_back((droppedFrames(pipeline.player) - dropped0) / span);
            steps[mode].insert(steps[mode].end(), g_steps.steps.begin(), g_steps.steps.end());
        }
    }
    g_steps.renderer = nullptr;
    feed.stop();
    fewFeed.stop();
    std::printf("\nplaying a 1280x720 %d frames/s clip under the renderer (%d spans of %d s each way), process CPU:\n",
                clipFps, rounds, spanSeconds);
    for (int mode = 0; mode < modes; ++mode) {
        std::printf("  %s %.2f cores, %.1f frames/s, %.1f video frames dropped/s", names[mode],
                    percentile(cpu[mode], 0.5), percentile(fps[mode], 0.5), percentile(drops[mode], 0.5));
        if (mode != off)
            std::printf(", comment steps p90/p50 %.2f (%zu steps)", evenness(steps[mode]), steps[mode].size());
        std::printf("\n");
    }
    std::printf("  dense danmaku: %.1f frames/s (target >= 55); evenness %.2f with no limit, %.2f with the limit of 30 "
                "(target <= 1.3)\n",
                percentile(fps[dense], 0.5), evenness(steps[dense]), evenness(steps[dense30]));
    const double medianOff = percentile(cpu[off], 0.5);
    std::printf("  ratio             %.2f   (dense against off)\n",
                medianOff > 0 ? percentile(cpu[dense], 0.5) / medianOff : 0.0);
    std::printf("  ratio             %.2f   (few against off)\n",
                medianOff > 0 ? percentile(cpu[few], 0.5) / medianOff : 0.0);
    surface->setController(nullptr);
    pipeline.videoController->dispose();
    pipeline.player->dispose();
    delete surface;
    window.close();
    wait(200);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int seconds = qEnvironmentVariableIntValue("TAVIK_BENCH_SECONDS") > 0
        ? qEnvironmentVariableIntValue("TAVIK_BENCH_SECONDS")
        : 60;
    denseMinute(seconds);
    if (qEnvironmentVariableIsSet("TAVIK_BENCH_NO_VIDEO"))
        return 0;
    test::MediaFixture::addClip(QStringLiteral("clip720"), 1280, 720, 90);
    test::MediaFixture::addClip(QStringLiteral("clip720at25"), 1280, 720, 90, 25);
    if (!test::MediaFixture::instance().errorText().isEmpty()) {
        std::fprintf(stderr, "media fixture: %s\n", qPrintable(test::MediaFixture::instance().errorText()));
        return 1;
    }
    displayRate();
    const int span = qEnvironmentVariableIntValue("TAVIK_BENCH_SPAN") > 0 ? qEnvironmentVariableIntValue("TAVIK_BENCH_SPAN") : 8;
    const int rounds = qEnvironmentVariableIntValue("TAVIK_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("TAVIK_BENCH_ROUNDS") : 4;
    playingComparison(QStringLiteral("clip720at25"), 25, span, rounds);
    playingComparison(QStringLiteral("clip720"), 30, span, rounds);
    return 0;
}
