/*
 * Measures what playback costs by watching the playing process from outside, for a bare client and
 * for the whole program driven by clicks. Both ways start a child with the swap probe preloaded,
 * wait for a sign that playback has begun and hand its process id to measureStretch. That function
 * reads the CPU counters and the swap log before and after a fixed wait and turns the differences
 * into rates. A step that fails gives a PlayingRun with ok false and an error text. Each run logs
 * its swaps to its own temporary folder, so counts of different runs do not mix.
 */
#include "PlayingRun.h"

#include "AppProcess.h"
#include "ProgramWindow.h"

#include "StopProcess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace tavik::test;

namespace {

// The banner's "播放正片" on the home page at 1280 × 760.
const QPoint kBannerPlay(250, 596);

// User and system CPU seconds of a process so far, all its threads.
// With `process`, `pid` is one of its threads.
double processCpuSeconds(qint64 pid, qint64 process = 0)
{
    QFile stat(process ? QStringLiteral("/proc/%1/task/%2/stat").arg(process).arg(pid)
                       : QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which may hold spaces: state is
    // field 3, utime 14 and stime 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // The first entry here is field 3, so field 14 is at index 11 and field 15 at index 12, which
    // takes 13 entries. -1 tells the callers that there is no reading, unlike a true 0.
    if (fields.size() < 13)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    // The counters are in clock ticks: at 100 ticks a second, 200 user and 50 system ticks make
    // 2.5 seconds.
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

// The same, by thread name: a pool's threads ("llvmpipe-0", "llvmpipe-1")
// are summed under the name without its number.
QMap<QString, double> threadCpuSeconds(qint64 pid)
{
    QMap<QString, double> out;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        // A thread can end between the listing and this read; it is then left out.
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        QString name = QString::fromUtf8(comm.readAll()).trimmed();
        // "llvmpipe-12" becomes "llvmpipe"; a name without a number at its end stays as it is.
        name.remove(QRegularExpression(QStringLiteral("[-:]?\\d+$")));
        const double cpu = processCpuSeconds(tid.toLongLong(), pid);
        if (cpu >= 0)
            out[name] += cpu;
    }
    return out;
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0;
}

// Counts one swap per line of the log. A log that cannot be opened counts as 0.
qsizetype swapCount(const QString &swapLog)
{
    QFile file(swapLog);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

// Lets the playback settle, then measures `measureMs` of it.
PlayingRun measureStretch(qint64 pid, const QString &swapLog, const PlayingSetup &setup,
                          const std::function<bool()> &alive)
{
    PlayingRun run;
    QTest::qWait(setup.settleMs);
    const double cpu0 = processCpuSeconds(pid);
    // A name missing here but present at the end counts from 0, so threads started during the
    // stretch are included.
    const QMap<QString, double> threads0 = threadCpuSeconds(pid);
    const qsizetype swaps0 = swapCount(swapLog);
    QElapsedTimer t;
    t.start();
    // qWait keeps the event loop running, so the end of the child reaches its QProcess and alive()
    // can notice it.
    QTest::qWait(setup.measureMs);
    const double cpu1 = processCpuSeconds(pid);
    const QMap<QString, double> threads1 = threadCpuSeconds(pid);
    const qsizetype swaps1 = swapCount(swapLog);
    // The time really passed is used, since the wait can run longer than asked: 4.1 CPU seconds
    // over 8.2 s give 0.5.
    const double seconds = double(t.elapsed()) / 1000.0;
    // Checked before any rate is formed, because a -1 from either reading would yield a plausible
    // but false number.
    if (!alive() || cpu0 < 0 || cpu1 < 0) {
        run.error = QStringLiteral("the process ended while it was measured");
        return run;
    }
    run.cpuPerSecond = (cpu1 - cpu0) / seconds;
    run.framesPerSecond = double(swaps1 - swaps0) / seconds;
    run.loadAverage = loadAverage();
    // A thread that ended inside the stretch is not counted here.
    for (auto it = threads1.cbegin(); it != threads1.cend(); ++it)
        run.threadCpuPerSecond[it.key()] = (it.value() - threads0.value(it.key())) / seconds;
    run.ok = true;
    return run;
}

} // namespace

PlayingRun measureBarePlaying(const PlayingSetup &setup)
{
    // Declared before the process so that it is destroyed after it; the folder with the swap log
    // is deleted at that point.
    QTemporaryDir dir;
    const QString swapLog = dir.filePath(QStringLiteral("swaps.txt"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), setup.swapProbe);
    env.insert(QStringLiteral("STARTUP_SWAP_LOG"), swapLog);
    // An inherited value such as "offscreen" would keep the client from opening a real window.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Only standard output is read here, for the first-frame line; other messages are discarded.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(setup.bareClient, {setup.clipUrl, setup.referer});
    PlayingRun run;
    if (!process.waitForStarted(10000)) {
        run.error = QStringLiteral("the bare client did not start: ") + process.errorString();
        return run;
    }
    QByteArray out;
    const bool shown = waitForProgram([&] {
        // Output can arrive in pieces, so it is collected across polls and searched as a whole.
        out += process.readAllStandardOutput();
        // A client that has exited ends the wait early, and the second search then tells a shown
        // frame from an early exit.
        return out.contains("first-frame") || process.state() == QProcess::NotRunning;
    }, 20000) && out.contains("first-frame");
    if (!shown) {
        run.error = QStringLiteral("the bare client showed no frame");
        tavik::bench::stopProcess(process);
        return run;
    }
    run = measureStretch(process.processId(), swapLog, setup, [&] { return process.state() == QProcess::Running; });
    tavik::bench::stopProcess(process);
    return run;
}

PlayingRun measureProgramPlaying(const PlayingSetup &setup)
{
    QTemporaryDir dir;
    const QString swapLog = dir.filePath(QStringLiteral("swaps.txt"));
    QProcessEnvironment env;
    env.insert(QStringLiteral("LD_PRELOAD"), setup.swapProbe);
    env.insert(QStringLiteral("STARTUP_SWAP_LOG"), swapLog);
    env.insert(QStringLiteral("TAVIK_DEVSERVICE_MEDIA"), setup.mediaDir);
    env.insert(QStringLiteral("TAVIK_DEVSERVICE_SCENARIO"), setup.scenario);
    AppProcess app(env, setup.program);
    PlayingRun run;
    if (!app.start()) {
        run.error = QStringLiteral("the program did not start");
        return run;
    }
    // Fetches the log lines again at each call, so it can be polled while the program is still
    // writing.
    const auto logHas = [&](const QString &file, const QString &text) {
        return app.data().lines(file).join(QLatin1Char('\n')).contains(text);
    };
    const qint64 pid = app.process().processId();
    QRect window;
    // The order matters: the window is looked for once the home page has loaded, and closing the
    // announcement needs the rectangle found by the step before it.
    if (!app.waitForAppLog([](const QStringList &lines) { return lines.join('\n').contains("HOME dashboard.load.ok"); }, 30000)
        || !waitForProgram([&] { return !(window = findProgramWindow(pid)).isEmpty(); }, 15000)
        || !closeStartupAnnouncement(app, window)) {
        run.error = QStringLiteral("the home page did not come");
        return run;
    }
    QTest::qWait(500);
    clickAt(window, kBannerPlay);
    // Then the viewer watches: the pointer leaves the player (resting where
    // the banner's button was, it would lie on the control bar and hold the
    // controls up for the whole run).
    parkPointer();
    if (!waitForProgram([&] { return logHas(QStringLiteral("probe.log"), QStringLiteral("PLAYER_OPEN_RETURN_MS")); }, 20000)) {
        run.error = QStringLiteral("the watch page's player did not open");
        return run;
    }
    // Playing other media would still give figures, but they could not be compared with the bare
    // client's.
    if (!logHas(QStringLiteral("probe.log"), QStringLiteral("/media/clip720.mp4"))) {
        run.error = QStringLiteral("the player opened another address than the clip's");
        return run;
    }
    run = measureStretch(pid, swapLog, setup, [&] { return app.process().state() == QProcess::Running; });
    app.stop();
    return run;
}
