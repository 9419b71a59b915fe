/*
 * Starts one program with the swap probe preloaded and turns what can be seen from outside, frame
 * stamps, log lines and /proc figures, into one StartupRun. The child writes both logs into a
 * fresh temporary directory, and waitFor polls them until a wanted time shows up. The waits go in
 * order, first frame, then home data, then the next swap, because the last one starts from the
 * time found before it. Memory is read after the idle time and before the process is stopped,
 * since its /proc entries vanish with it.
 */
#include "StartupRun.h"

#include "StopProcess.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <optional>
#include <ctime>

namespace {

constexpr int kStartTimeoutMs = 30000;

// Realtime rather than monotonic, because the result is compared with stamps written by another
// process: the probe reads this same clock and the app log carries calendar times.
qint64 wallMicros()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

std::vector<qint64> readSwaps(const QString &path)
{
    std::vector<qint64> swaps;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return swaps;
    // After a final newline the last piece is empty; it fails the number parse and is dropped,
    // like any other line that is not a number.
    for (const QByteArray &line : file.readAll().split('\n')) {
        bool ok = false;
        const qint64 t = line.trimmed().toLongLong(&ok);
        if (ok)
            swaps.push_back(t);
    }
    return swaps;
}

// The time of the first app.log line containing `text`, from its stamp
// ("[2024-05-01T08:03:09.125042] ..."), in wall-clock microseconds.
std::optional<qint64> logLineTime(const QString &appLog, const QString &text)
{
    QFile file(appLog);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.contains(text) || !line.startsWith(QLatin1Char('[')))
            continue;
        const QString stamp = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
        const QDateTime at = QDateTime::fromString(stamp.left(23), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        if (!at.isValid())
            return std::nullopt;
        // QDateTime holds milliseconds only, so the last three of the six digits are added by
        // hand: .125042 parses as 125 ms, and 42 more gives 125042 microseconds.
        const qint64 micros = stamp.size() > 23 ? stamp.mid(23, 3).toLongLong() : 0;
        return at.toMSecsSinceEpoch() * 1000 + micros;
    }
    return std::nullopt;
}

struct Memory {
    double rss = 0, pss = 0, uss = 0, anonymous = 0; // MiB
};

// The process's memory three ways, from /proc/PID/smaps_rollup (all its
// mappings summed); the unique set is its private clean and dirty pages.
Memory memoryOf(qint64 pid)
{
    Memory m;
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return m;
    // Drops the label and the unit and returns MiB: "Rss:   51200 kB" gives 50.
    const auto kib = [](const QByteArray &line) { return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0; };
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        // The colon belongs to each prefix: without it "Pss" would also match lines such as
        // Pss_Anon and overwrite the total.
        if (line.startsWith("Rss:"))
            m.rss = kib(line);
        else if (line.startsWith("Pss:"))
            m.pss = kib(line);
        else if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
            m.uss += kib(line);
        else if (line.startsWith("Anonymous:"))
            m.anonymous = kib(line);
    }
    return m;
}

// Polls until `found` gives a time or the process ends or time runs out.
template <typename Find>
std::optional<qint64> waitFor(QProcess &process, Find found, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (const std::optional<qint64> at = found())
            return at;
        if (process.state() == QProcess::NotRunning)
            return found();
        // The pause limits only how soon a time is noticed. The time itself comes from the logs,
        // so polling adds nothing to the figures.
        QThread::msleep(2);
    }
    return std::nullopt;
}

} // namespace

StartupRun measureStartup(const StartupTarget &target, const QString &swapProbe, int idleMs)
{
    StartupRun run;
    // Declared before the process, so it is removed after the process object is gone. Being new
    // for each run, it holds no swap or log line of an earlier one.
    QTemporaryDir dir;
    const QString swapLog = dir.filePath(QStringLiteral("swaps.txt"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), swapProbe);
    env.insert(QStringLiteral("STARTUP_SWAP_LOG"), swapLog);
    env.insert(QStringLiteral("LOCALAPPDATA"), dir.path());
    // An inherited value such as offscreen would keep the child from drawing to the real display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    // Taken before the launch, so that creating and loading the process count as start-up time.
    const qint64 started = wallMicros();
    process.start(target.program, target.arguments);
    if (!process.waitForStarted(kStartTimeoutMs)) {
        run.error = QStringLiteral("did not start: ") + process.errorString();
        return run;
    }
    // Makes a finder for waitFor: the first swap strictly later than `after`. It rereads the log
    // on each call and holds swapLog by reference, so it must not outlive this function.
    const auto firstSwapAfter = [&](qint64 after) {
        return [&swapLog, after]() -> std::optional<qint64> {
            for (const qint64 t : readSwaps(swapLog)) {
                if (t > after)
                    return t;
            }
            return std::nullopt;
        };
    };
    const std::optional<qint64> firstFrame = waitFor(process, firstSwapAfter(started), kStartTimeoutMs);
    if (!firstFrame) {
        run.error = QStringLiteral("no frame");
        tavik::bench::stopProcess(process);
        return run;
    }
    run.firstFrameMs = double(*firstFrame - started) / 1000.0;
    qint64 home = *firstFrame;
    if (target.hasHomePage) {
        const QString appLog = dir.filePath(QStringLiteral("tavik-rust/app.log"));
        const std::optional<qint64> loaded = waitFor(
            process, [&] { return logLineTime(appLog, QStringLiteral("HOME dashboard.load.ok")); }, kStartTimeoutMs);
        // Frames drawn before the data arrived do not count: with the load logged at 900 ms and
        // swaps at 400 and 915 ms, home is 915 ms.
        const std::optional<qint64> painted =
            loaded ? waitFor(process, firstSwapAfter(*loaded), kStartTimeoutMs) : std::nullopt;
        if (!painted) {
            run.error = loaded ? QStringLiteral("no frame after the home page loaded")
                               : QStringLiteral("the home page did not load");
            tavik::bench::stopProcess(process);
            return run;
        }
        home = *painted;
    }
    run.homeMs = double(home - started) / 1000.0;
    // Counted from the frame's own stamp, so a late notice does not lengthen the idle time. The
    // product is 64-bit because an int would overflow above 2147483 ms.
    const qint64 idleUntil = home + qint64(idleMs) * 1000;
    while (wallMicros() < idleUntil && process.state() != QProcess::NotRunning)
        QThread::msleep(20);
    if (process.state() == QProcess::NotRunning) {
        run.error = QStringLiteral("ended early with status %1").arg(process.exitCode());
        return run;
    }
    const Memory memory = memoryOf(process.processId());
    run.rssMiB = memory.rss;
    run.pssMiB = memory.pss;
    run.ussMiB = memory.uss;
    run.anonymousMiB = memory.anonymous;
    run.uniqueSet = uniqueSetByMapping(process.processId());
    tavik::bench::stopProcess(process);
    // Set last, so each early return above leaves ok false beside its error text.
    run.ok = true;
    return run;
}
