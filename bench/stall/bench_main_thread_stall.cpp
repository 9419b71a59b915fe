// The main thread's longest stalls along a viewer's path through the real
// program on the stand-in service: start, the home page painted, the banner's
// title opened and played, back home, another title opened and played. A
// preloaded probe times a 5 ms timer on the main thread; its lateness is the
// stall. Stalls after the window's first frame count (target: none over
// 50 ms); the five longest are printed with the app.log and player-log lines
// stamped around them. It also prints, for both watch pages, the time from the
// click to the first picture ready, so the first watch page of a run can be
// set against the second.
//   bench_main_thread_stall [--runs N] [--play-ms MS] [--program PATH]
#include "StallRun.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using tavik::bench::spreadOf;

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0;
}

void printStall(const Stall &stall, const StallRun &run)
{
    std::printf("  %7.1f ms  ending %s  (%s)\n", stall.lateMicros / 1000.0,
                qPrintable(formatStamp(stall.endMicros)), qPrintable(run.phaseAt(stall.endMicros)));
    for (const QString &line : run.linesAround(stall))
        std::printf("      %s\n", qPrintable(line));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    StallSetup setup;
    int runs = 3;
    setup.program = QStringLiteral(TAVIK_BUILD_BIN_DIR "/tavik");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--play-ms"))
            setup.playMs = std::max(1000, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--program"))
            setup.program = args[i + 1];
    }
    const QString here = QCoreApplication::applicationDirPath();
    setup.swapProbe = here + QStringLiteral("/startup_swap_probe.so");
    setup.stallProbe = here + QStringLiteral("/stall_probe.so");
    for (const QString &file : {setup.swapProbe, setup.stallProbe, setup.program}) {
        if (!QFileInfo::exists(file)) {
            std::fprintf(stderr, "missing %s (build the target bench_main_thread_stall)\n", qPrintable(file));
            return 1;
        }
    }
    if (const QString missing = tavik::test::missingProgramDriver(); !missing.isEmpty()) {
        std::fprintf(stderr, "bench_main_thread_stall %s\n", qPrintable(missing));
        return 1;
    }

    std::vector<StallRun> done;
    std::vector<double> longest, firstOpen, secondOpen;
    for (int i = 0; i < runs; ++i) {
        StallRun run = measureStallRun(setup);
        if (!run.ok) {
            std::fprintf(stderr, "run %d failed: %s\n", i + 1, qPrintable(run.error));
            return 1;
        }
        const std::vector<Stall> top = run.longestAfterFirstFrame(1);
        const double worst = top.empty() ? 0 : top.front().lateMicros / 1000.0;
        longest.push_back(worst);
        firstOpen.push_back(run.openToReadyMs[0]);
        secondOpen.push_back(run.openToReadyMs[1]);
        std::printf("run %d: longest stall after the first frame %.1f ms, %d over 50 ms; click -> picture ready: "
                    "first watch page %.0f ms, second %.0f ms (load average %.1f)\n",
                    i + 1, worst, run.countOver(50000), run.openToReadyMs[0], run.openToReadyMs[1], loadAverage());
        std::fflush(stdout);
        done.push_back(std::move(run));
    }
    // The five longest of the run with the worst one, with what ran.
    const auto worstRun = std::max_element(done.begin(), done.end(), [](const StallRun &a, const StallRun &b) {
        const auto ta = a.longestAfterFirstFrame(1), tb = b.longestAfterFirstFrame(1);
        return (ta.empty() ? 0 : ta.front().lateMicros) < (tb.empty() ? 0 : tb.front().lateMicros);
    });
    std::printf("\nthe five longest stalls of run %d (after the window's first frame):\n",
                int(worstRun - done.begin()) + 1);
    for (const Stall &stall : worstRun->longestAfterFirstFrame(5))
        printStall(stall, *worstRun);
    const auto l = spreadOf(longest);
    const auto a = spreadOf(firstOpen);
    const auto b = spreadOf(secondOpen);
    std::printf("\n%d runs (load average %.1f):\n", runs, loadAverage());
    std::printf("  longest stall after the first frame  median %.1f ms [range %.1f-%.1f]   (target <= 50 ms) %s\n",
                l.median, l.min, l.max, l.max <= 50 ? "met" : "MISSED");
    std::printf("  click -> picture ready, first watch page   median %.0f ms [range %.0f-%.0f]\n", a.median, a.min,
                a.max);
    std::printf("  click -> picture ready, second watch page  median %.0f ms [range %.0f-%.0f]\n", b.median, b.min,
                b.max);
    std::printf("  first / second %.2f   (target <= 1.00)\n", b.median > 0 ? a.median / b.median : 0.0);
    return 0;
}
