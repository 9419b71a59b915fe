// Start-up cost of the program on the stand-in service against a minimal Qt
// Quick program that opens one 1280 x 760 window: process start to the first
// frame, to the home page painted with its data, and memory 5 s after the
// home page (resident, proportional and unique set, and the anonymous part
// alone, which other processes do not move; the minimal program shows
// one line of Chinese text, so both pay for the CJK font). The two are run alternately (after one warm-up start
// of each) and the medians are compared with the targets; where the unique
// set goes is printed by part for the last run of each.
// --program measures another build of the program (beside the same stand-in).
//   bench_startup [--runs N] [--idle-ms MS] [--program PATH]
#include "StartupRun.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

using tavik::bench::Spread;
using tavik::bench::spreadOf;

struct Samples {
    std::vector<double> firstFrame, home, rss, pss, uss, anonymous;
    UniqueSetByMapping lastUniqueSet;
    void add(const StartupRun &run)
    {
        lastUniqueSet = run.uniqueSet;
        firstFrame.push_back(run.firstFrameMs);
        home.push_back(run.homeMs);
        rss.push_back(run.rssMiB);
        pss.push_back(run.pssMiB);
        uss.push_back(run.ussMiB);
        anonymous.push_back(run.anonymousMiB);
    }
};

void printRow(const char *what, const char *unit, const std::vector<double> &minimal,
              const std::vector<double> &program, double target = 0)
{
    const Spread m = spreadOf(minimal);
    const Spread p = spreadOf(program);
    const double ratio = m.median > 0 ? p.median / m.median : 0;
    std::printf("%-28s minimal %8.1f %s [IQR %.1f-%.1f, range %.1f-%.1f]   program %8.1f %s [IQR %.1f-%.1f, range "
                "%.1f-%.1f]   ratio %.2f",
                what, m.median, unit, m.q1, m.q3, m.min, m.max, p.median, unit, p.q1, p.q3, p.min, p.max, ratio);
    if (target > 0)
        std::printf(" (target <= %.2f) %s", target, ratio <= target ? "met" : "MISSED");
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 10;
    int idleMs = 5000;
    QString programPath = QStringLiteral(TAVIK_BUILD_BIN_DIR "/tavik");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--program"))
            programPath = args[i + 1];
        else if (args[i] == QLatin1String("--idle-ms"))
            idleMs = std::max(0, args[i + 1].toInt());
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_startup needs a display (run it under xvfb-run)\n");
        return 1;
    }
    const QString here = QCoreApplication::applicationDirPath();
    const QString probe = here + QStringLiteral("/startup_swap_probe.so");
    const StartupTarget minimal{here + QStringLiteral("/startup_minimal_quick"), {}, false};
    const StartupTarget program{programPath, {}, true};
    for (const QString &file : {probe, minimal.program, program.program}) {
        if (!QFileInfo::exists(file)) {
            std::fprintf(stderr, "missing %s (build the target bench_startup)\n", qPrintable(file));
            return 1;
        }
    }

    // One start of each first: the disk and shader caches are warm for all
    // measured runs alike.
    for (const StartupTarget *target : {&minimal, &program}) {
        const StartupRun warm = measureStartup(*target, probe, 0);
        if (!warm.ok) {
            std::fprintf(stderr, "warm-up of %s failed: %s\n", qPrintable(target->program), qPrintable(warm.error));
            return 1;
        }
    }
    Samples minimalSamples, programSamples;
    for (int i = 0; i < runs; ++i) {
        for (const bool isProgram : {false, true}) {
            const StartupRun run = measureStartup(isProgram ? program : minimal, probe, idleMs);
            if (!run.ok) {
                std::fprintf(stderr, "run %d of the %s failed: %s\n", i + 1, isProgram ? "program" : "minimal program",
                             qPrintable(run.error));
                return 1;
            }
            (isProgram ? programSamples : minimalSamples).add(run);
            std::printf("run %2d %-8s first frame %7.1f ms  home %7.1f ms  rss %6.1f  pss %6.1f  uss %6.1f  anon %6.1f "
                        "MiB\n",
                        i + 1, isProgram ? "program" : "minimal", run.firstFrameMs, run.homeMs, run.rssMiB,
                        run.pssMiB, run.ussMiB, run.anonymousMiB);
            std::fflush(stdout);
        }
    }
    std::printf("\n%d alternating runs each (medians; the minimal program's home page is its first frame)\n", runs);
    printRow("first frame", "ms", minimalSamples.firstFrame, programSamples.firstFrame, 1.3);
    printRow("home page painted", "ms", minimalSamples.home, programSamples.home, 3.0);
    printRow("memory after idle: RSS", "MiB", minimalSamples.rss, programSamples.rss);
    printRow("memory after idle: PSS", "MiB", minimalSamples.pss, programSamples.pss);
    printRow("memory after idle: USS", "MiB", minimalSamples.uss, programSamples.uss, 1.5);
    printRow("memory after idle: anonymous", "MiB", minimalSamples.anonymous, programSamples.anonymous);
    printUniqueSetParts(minimalSamples.lastUniqueSet, minimal.program, programSamples.lastUniqueSet, program.program);
    return 0;
}
