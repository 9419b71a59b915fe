// Does the watch page give its memory back? The real program on the stand-in
// service, driven like a viewer: the home page's banner opens the title's
// watch page, the player plays for a moment, the back button closes the page;
// 50 times. The program's resident memory is printed after each close, and
// the growth from the 10th close to the last (target: at most 1 MB).
//   bench_watch_memory [--cycles N] [--play-ms MS] [--program PATH] [--kill]
// --program may also be a wrapper that starts the program as its child (such
// as a script running it under heaptrack): the program's own process is the
// one measured. --kill ends it with SIGKILL at the home page, so that what
// such a profile reports as leaked is what the visits left allocated.
#include "AppProcess.h"
#include "ProcessMemory.h"
#include "ProgramWindow.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <cstdio>
#include <csignal>

using namespace tavik::test;

namespace {

// The banner's "播放正片" on the home page at 1280 × 760, and the watch page's "返回".
const QPoint kBannerPlay(250, 596);
const QPoint kBack(48, 32);
const QRect kTitleBar(0, 0, 1280, 64);

// `pid` itself when it is the program, else the first descendant that is.
qint64 programProcess(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "tavik")
        return pid;
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &child : children.readAll().split(' ')) {
        if (const qint64 found = child.trimmed().isEmpty() ? 0 : programProcess(child.trimmed().toLongLong()))
            return found;
    }
    return 0;
}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_watch_memory: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int cycles = 50;
    int playMs = 1500;
    QString program = AppProcess::executable();
    const QStringList args = app.arguments();
    const bool kill = args.contains(QLatin1String("--kill"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--cycles"))
            cycles = args[++i].toInt();
        else if (args[i] == QLatin1String("--play-ms"))
            playMs = args[++i].toInt();
        else if (args[i] == QLatin1String("--program"))
            program = args[++i];
    }
    if (const QString missing = missingProgramDriver(); !missing.isEmpty())
        return fail(qPrintable(missing));

    AppProcess process({}, program);
    if (!process.start())
        return fail("the program did not start");
    qint64 pid = 0;
    QRect window;
    const bool shown = process.waitForAppLog([](const QStringList &lines) { return lines.join('\n').contains("BOOT runApp.ok"); }, 60000)
        && waitForProgram([&] {
               pid = programProcess(process.process().processId());
               return pid && !(window = findProgramWindow(pid)).isEmpty();
           }, 30000);
    if (!shown || !closeStartupAnnouncement(process, window))
        return fail("the home page did not come");
    QTest::qWait(1000);
    const double homeLuma = meanLuma(grabProgramWindow(window), kTitleBar);
    const QString probe = process.data().file(QStringLiteral("probe.log"));
    const auto probeHas = [&](const char *text) {
        return process.data().lines(QStringLiteral("probe.log")).join(QLatin1Char('\n')).contains(QLatin1String(text));
    };
    const auto residentKb = [pid] { return qint64(tavik::bench::residentMiB(pid) * 1024.0); };
    std::printf("home rss_kb=%lld\n", residentKb());

    QList<qint64> rss;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        QFile::remove(probe);
        clickAt(window, kBannerPlay);
        parkPointer();
        if (!waitForProgram([&] { return probeHas("PLAYER_OPEN_RETURN_MS"); }, 30000))
            return fail("the watch page's player did not open");
        QTest::qWait(playMs);
        clickAt(window, kBack);
        parkPointer();
        if (!waitForProgram([&] { return std::abs(meanLuma(grabProgramWindow(window), kTitleBar) - homeLuma) < 3; }, 15000))
            return fail("the home page did not come back");
        // What the close lets go is let go on the program's next turns.
        QTest::qWait(1500);
        rss << residentKb();
        std::printf("cycle %d rss_kb=%lld\n", cycle, rss.last());
        std::fflush(stdout);
    }
    if (rss.size() >= 10) {
        const qint64 growth = rss.last() - rss.at(9);
        std::printf("growth from cycle 10 to %d: %lld kB (%.2f MB, target <= 1 MB)\n", int(rss.size()), growth,
                    double(growth) / 1024.0);
    }
    // Politely, so that a wrapper sees the program end.
    ::kill(pid_t(pid), kill ? SIGKILL : SIGTERM);
    process.process().waitForFinished(120000);
    process.stop();
    return 0;
}
