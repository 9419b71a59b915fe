// What playing costs: the whole process's CPU time per second of playback of
// one 1280 x 720 clip (30 fps, H.264) in the watch page's player of the real
// program on the stand-in service, against the bare libmpv render client of
// the first-frame benchmark in a process of its own. The two are run
// alternately (after one warm-up run of each), each measured from outside
// over the same stretch of playback, and the medians are compared.
// By default the stand-in sends no bullet comments, so both play the same
// picture; --danmaku keeps the stand-in's comments (a busy episode) on the
// watch page's player.
// --program measures another build of the program (it must sit beside the
// same stand-in library and assets).
// --threads prints each run's CPU time by thread.
//   bench_playing [--runs N] [--measure-ms MS] [--danmaku] [--threads] [--program PATH]
#include "MediaFixture.h"
#include "PlayingRun.h"
#include "Spread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>

using tavik::bench::Spread;
using tavik::bench::spreadOf;
using tavik::test::MediaFixture;

namespace {

constexpr int kClipSeconds = 30;

// The stand-in's media folder with the clip added beside its own media:
// links to everything it has, and the clip as "media/clip720.mp4".
bool makeMediaFolder(const QString &standInMedia, const QString &clip, const QString &folder)
{
    QDir source(standInMedia);
    QDir target(folder);
    if (!source.exists() || !target.mkpath(QStringLiteral("media")))
        return false;
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.fileName() != QLatin1String("media"))
            QFile::link(entry.absoluteFilePath(), target.filePath(entry.fileName()));
    }
    for (const QFileInfo &entry : QDir(source.filePath(QStringLiteral("media"))).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        QFile::link(entry.absoluteFilePath(), target.filePath(QStringLiteral("media/") + entry.fileName()));
    return QFile::copy(clip, target.filePath(QStringLiteral("media/clip720.mp4")));
}

// Every "video.play" answers with the clip as the one source; without
// `danmaku`, the service and the outside service have no bullet comments.
bool writeScenario(const QString &file, bool danmaku)
{
    const QJsonObject headers{{"Referer", "${MEDIA_REFERER}"}, {"X-Tavik-Token", "${MEDIA_TOKEN}"}};
    const QJsonObject source{{"title", "720P"}, {"url", "${HTTP_BASE}/media/clip720.mp4"}, {"type", "mp4"},
                             {"headers", headers}};
    const QJsonObject data{{"list", QJsonArray{source}}, {"default", 0}, {"duration", kClipSeconds}};
    QJsonArray steps;
    for (int i = 0; i < 8; ++i)
        steps.append(QJsonObject{{"data", data}});
    QJsonObject commands{{"video.play", steps}};
    if (!danmaku) {
        QJsonArray none;
        for (int i = 0; i < 40; ++i)
            none.append(QJsonObject{{"data", QJsonObject{{"code", 0}, {"data", QJsonObject{{"list", QJsonArray()}}}}}});
        commands.insert(QStringLiteral("video.danmaku"), none);
        // Nor does the outside service find the title.
        QJsonArray unknown;
        for (int i = 0; i < 8; ++i)
            unknown.append(QJsonObject{{"data", QJsonObject{{"animes", QJsonArray()}}}});
        commands.insert(QStringLiteral("danmaku.search_external"), unknown);
    }
    QFile out(file);
    return out.open(QIODevice::WriteOnly)
           && out.write(QJsonDocument(QJsonObject{{"commands", commands}}).toJson()) > 0;
}

void printSpread(const char *what, const char *unit, const std::vector<double> &samples)
{
    const Spread s = spreadOf(samples);
    std::printf("  %-22s %6.3f %s [IQR %.3f-%.3f, range %.3f-%.3f]\n", what, s.median, unit, s.q1, s.q3, s.min, s.max);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int runs = 10;
    PlayingSetup setup;
    setup.program = QStringLiteral(TAVIK_BUILD_BIN_DIR "/tavik");
    const QStringList args = app.arguments();
    const bool danmaku = args.contains(QStringLiteral("--danmaku"));
    const bool threads = args.contains(QStringLiteral("--threads"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--program"))
            setup.program = args[i + 1];
        else if (args[i] == QLatin1String("--measure-ms"))
            setup.measureMs = std::max(1000, args[i + 1].toInt());
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_playing needs a display (run it under xvfb-run)\n");
        return 1;
    }
    const QString here = QCoreApplication::applicationDirPath();
    setup.swapProbe = here + QStringLiteral("/startup_swap_probe.so");
    setup.bareClient = here + QStringLiteral("/playing_bare_client");
    for (const QString &file : {setup.swapProbe, setup.bareClient, setup.program}) {
        if (!QFileInfo::exists(file)) {
            std::fprintf(stderr, "missing %s (build the target bench_playing)\n", qPrintable(file));
            return 1;
        }
    }
    MediaFixture::addClip(QStringLiteral("clip720"), 1280, 720, kClipSeconds);
    MediaFixture &fixture = MediaFixture::instance();
    if (!fixture.errorText().isEmpty()) {
        std::fprintf(stderr, "media fixture: %s\n", qPrintable(fixture.errorText()));
        return 1;
    }
    setup.clipUrl = fixture.url(QStringLiteral("/clip720.mp4"));
    setup.referer = QString::fromLatin1(MediaFixture::requiredReferer());
    QTemporaryDir work;
    setup.mediaDir = work.filePath(QStringLiteral("media"));
    setup.scenario = work.filePath(QStringLiteral("scenario.json"));
    if (!makeMediaFolder(QStringLiteral(TAVIK_BUILD_BIN_DIR "/devservice-media"), fixture.clipFile(QStringLiteral("clip720")),
                         setup.mediaDir)
        || !writeScenario(setup.scenario, danmaku)) {
        std::fprintf(stderr, "could not prepare the stand-in's media and scenario in %s\n", qPrintable(work.path()));
        return 1;
    }

    // One run of each first: disk and shader caches are warm for all measured runs alike.
    for (const bool program : {false, true}) {
        PlayingSetup warm = setup;
        warm.settleMs = 500;
        warm.measureMs = 1000;
        const PlayingRun run = program ? measureProgramPlaying(warm) : measureBarePlaying(warm);
        if (!run.ok) {
            std::fprintf(stderr, "warm-up of the %s failed: %s\n", program ? "program" : "bare client", qPrintable(run.error));
            return 1;
        }
    }
    std::vector<double> bareCpu, programCpu, bareFps, programFps, load;
    for (int i = 0; i < runs; ++i) {
        // Alternating which side goes first, so that both see the same machine.
        const bool programFirst = i % 2 == 1;
        for (const bool program : {programFirst, !programFirst}) {
            // A loaded machine now and then swallows a click or a start:
            // such a run is tried again (twice at most), not counted.
            PlayingRun run;
            for (int attempt = 0; attempt < 3 && !run.ok; ++attempt) {
                run = program ? measureProgramPlaying(setup) : measureBarePlaying(setup);
                if (!run.ok)
                    std::fprintf(stderr, "run %d of the %s: %s, tried again\n", i + 1,
                                 program ? "program" : "bare client", qPrintable(run.error));
            }
            if (!run.ok) {
                std::fprintf(stderr, "run %d of the %s failed: %s\n", i + 1, program ? "program" : "bare client",
                             qPrintable(run.error));
                return 1;
            }
            (program ? programCpu : bareCpu).push_back(run.cpuPerSecond);
            (program ? programFps : bareFps).push_back(run.framesPerSecond);
            load.push_back(run.loadAverage);
            std::printf("run %2d %-8s cpu %5.3f s/s  frames %5.1f /s  load %5.2f\n", i + 1, program ? "program" : "bare",
                        run.cpuPerSecond, run.framesPerSecond, run.loadAverage);
            if (threads) {
                for (auto it = run.threadCpuPerSecond.cbegin(); it != run.threadCpuPerSecond.cend(); ++it) {
                    if (it.value() >= 0.005)
                        std::printf("         %-20s %5.3f s/s\n", qPrintable(it.key()), it.value());
                }
            }
            std::fflush(stdout);
        }
    }
    const double bare = spreadOf(bareCpu).median;
    const double ratio = bare > 0 ? spreadOf(programCpu).median / bare : 0;
    std::printf("\nCPU time per second of playback, 1280x720 30 fps clip, %d alternating runs of %.1f s each (medians), "
                "bullet comments %s:\n",
                runs, setup.measureMs / 1000.0, danmaku ? "on (the stand-in's)" : "off (none sent)");
    printSpread("bare libmpv client", "s/s", bareCpu);
    printSpread("watch page player", "s/s", programCpu);
    std::printf("  ratio                  %6.2f (target <= 1.25) %s\n", ratio, ratio <= 1.25 ? "met" : "MISSED");
    printSpread("bare frames", "/s", bareFps);
    printSpread("program frames", "/s", programFps);
    printSpread("load average", "", load);
    return 0;
}
