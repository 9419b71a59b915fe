/*
 * Walks the real program along a viewer's path and joins what two preloaded probes and two logs
 * recorded into one result. The walk clicks, waits and keeps polling the logs; the probes' files
 * are read only after the program has stopped. Everything is matched by wall-clock microseconds,
 * so a stall can be set against the step and the log lines of the same moment. The lookups on a
 * finished run rely on its phases and lines being in time order.
 */
#include "StallRun.h"

#include "StopProcess.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <ctime>

using namespace tavik::test;

namespace {

// The banner's "播放正片", the watch page's "返回", and the banner's second
// thumbnail (it selects another title for "播放正片"), at 1280 × 760.
const QPoint kBannerPlay(250, 596);
const QPoint kBack(48, 32);
const QPoint kSecondThumbnail(765, 523);

// Reads the same realtime clock as the stall probe, so times taken here compare directly with the
// stamps it writes in the other process.
qint64 wallMicros()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// "2024-05-01T08:03:09.125042" (local time) in wall-clock microseconds.
std::optional<qint64> parseStamp(const QString &stamp)
{
    // The date format reads no finer than milliseconds, so the first 23 characters go through it
    // and the next three digits are added by hand: in "09.125042" the 125 is parsed as
    // milliseconds and 042 adds 42 microseconds. A stamp without those digits adds 0.
    const QDateTime at = QDateTime::fromString(stamp.left(23), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (!at.isValid())
        return std::nullopt;
    return at.toMSecsSinceEpoch() * 1000 + (stamp.size() >= 26 ? stamp.mid(23, 3).toLongLong() : 0);
}

// Collects the stamped lines of both logs; the player log is emptied at each
// player start, so its lines are kept as they are seen.
class LogCollector {
public:
    explicit LogCollector(const TempDataDir &data) : m_data(data) {}

    void poll()
    {
        for (const QString &line : m_data.lines(QStringLiteral("app.log"))) {
            if (line.startsWith(QLatin1Char('[')))
                take(line.mid(1, line.indexOf(QLatin1Char(']')) - 1), QStringLiteral("app  ") + line);
        }
        for (const QString &line : m_data.lines(QStringLiteral("probe.log")))
            take(line.section(QLatin1Char(' '), 0, 0), QStringLiteral("player ") + line);
    }
    // Searches in the order the lines were taken, not by stamp. The strict `after` keeps the first
    // watch page's ready line from answering for the second.
    std::optional<qint64> stampOf(const QString &text, qint64 after) const
    {
        for (const auto &[at, line] : m_lines) {
            if (at > after && line.contains(text))
                return at;
        }
        return std::nullopt;
    }
    std::vector<std::pair<qint64, QString>> lines() const
    {
        auto out = m_lines;
        std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        return out;
    }

private:
    void take(const QString &stamp, const QString &line)
    {
        // Each poll reads the logs again, so a line already kept must be dropped here. The whole
        // text with its stamp is the key: identical lines with the same stamp count once.
        if (m_seen.contains(line))
            return;
        if (const auto at = parseStamp(stamp)) {
            m_seen.insert(line);
            m_lines.emplace_back(*at, line);
        }
    }
    const TempDataDir &m_data;
    QSet<QString> m_seen;
    std::vector<std::pair<qint64, QString>> m_lines;
};

std::vector<qint64> readNumbers(const QString &path)
{
    std::vector<qint64> out;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            bool ok = false;
            const qint64 v = line.trimmed().toLongLong(&ok);
            if (ok)
                out.push_back(v);
        }
    }
    return out;
}

std::vector<Stall> readStalls(const QString &path)
{
    std::vector<Stall> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            out.push_back({parts[0].toLongLong(), parts[1].toLongLong()});
    }
    return out;
}

} // namespace

QString formatStamp(qint64 wallMicros)
{
    return QDateTime::fromMSecsSinceEpoch(wallMicros / 1000).toString(QStringLiteral("HH:mm:ss.zzz"));
}

std::vector<Stall> StallRun::longestAfterFirstFrame(size_t n) const
{
    std::vector<Stall> out;
    // Lateness is taken off the end to find where the stall began, and one that began before the
    // first frame is left out even if it ended later. With the first frame at 1,000,000, a stall
    // ending at 1,060,000 and 70,000 late began at 990,000 and is dropped; 50,000 late, it is
    // kept.
    for (const Stall &s : stalls) {
        if (s.endMicros - s.lateMicros >= firstFrameMicros)
            out.push_back(s);
    }
    std::sort(out.begin(), out.end(), [](const Stall &a, const Stall &b) { return a.lateMicros > b.lateMicros; });
    if (out.size() > n)
        out.resize(n);
    return out;
}

int StallRun::countOver(qint64 micros) const
{
    int n = 0;
    for (const Stall &s : longestAfterFirstFrame(stalls.size()))
        n += s.lateMicros > micros ? 1 : 0;
    return n;
}

QString StallRun::phaseAt(qint64 micros) const
{
    QString name = QStringLiteral("start");
    // The last phase begun by then wins, so a stall that runs across a step is named after the
    // step in which it ended, as the caller passes its end.
    for (const auto &[at, phase] : phases) {
        if (at <= micros)
            name = phase;
    }
    return name;
}

QStringList StallRun::linesAround(const Stall &stall) const
{
    // The stalled span is the late tick's interval plus its lateness.
    const qint64 from = stall.endMicros - stall.lateMicros - 5000 - 20000;
    // For a stall ending at 1,000,000 and 60,000 late, the span runs from 915,000 to 1,005,000.
    const qint64 to = stall.endMicros + 5000;
    QStringList out;
    const std::pair<qint64, QString> *before = nullptr;
    const std::pair<qint64, QString> *after = nullptr;
    for (const auto &entry : lines) {
        if (entry.first < from)
            before = &entry;
        else if (entry.first <= to)
            out << entry.second;
        else if (!after)
            after = &entry;
    }
    // Eleven lines become the first four, "..." and the last four. The neighbours outside the span
    // are added afterwards, so this cut cannot remove them.
    if (out.size() > 8)
        out = out.mid(0, 4) + QStringList{QStringLiteral("...")} + out.mid(out.size() - 4);
    if (before)
        out.prepend(QStringLiteral("(before) ") + before->second);
    if (after)
        out.append(QStringLiteral("(after) ") + after->second);
    return out;
}

StallRun measureStallRun(const StallSetup &setup)
{
    StallRun run;
    QTemporaryDir dir;
    const QString swapLog = dir.filePath(QStringLiteral("swaps.txt"));
    const QString stallLog = dir.filePath(QStringLiteral("stalls.txt"));
    QProcessEnvironment env;
    env.insert(QStringLiteral("LD_PRELOAD"), setup.swapProbe + QLatin1Char(':') + setup.stallProbe);
    env.insert(QStringLiteral("STARTUP_SWAP_LOG"), swapLog);
    env.insert(QStringLiteral("STALL_PROBE_LOG"), stallLog);
    AppProcess app(env, setup.program);
    LogCollector logs(app.data());
    const auto phase = [&](const QString &name) { run.phases.emplace_back(wallMicros(), name); };
    // The condition never holds, so the wait lasts its full time. Polling throughout matters
    // because the player log is emptied at each player start.
    const auto watch = [&](int ms) {
        waitForProgram([&] {
            logs.poll();
            return false;
        }, ms);
    };
    const auto fail = [&](const QString &why) {
        run.error = why;
        app.stop();
        return run;
    };
    phase(QStringLiteral("start"));
    if (!app.start())
        return fail(QStringLiteral("the program did not start"));
    const qint64 pid = app.process().processId();
    QRect window;
    if (!app.waitForAppLog([](const QStringList &l) { return l.join('\n').contains("HOME dashboard.load.ok"); }, 30000)
        || !waitForProgram([&] { return !(window = findProgramWindow(pid)).isEmpty(); }, 15000))
        return fail(QStringLiteral("the home page did not come"));
    phase(QStringLiteral("home page"));
    if (!closeStartupAnnouncement(app, window))
        return fail(QStringLiteral("the announcement did not load"));
    watch(1500);

    for (int page = 0; page < 2; ++page) {
        if (page == 1) {
            clickAt(window, kSecondThumbnail);
            watch(600);
        }
        phase(page == 0 ? QStringLiteral("first watch page") : QStringLiteral("second watch page"));
        // Taken before the click, so the measured time includes delivering it. The end is the log
        // line's own stamp, so the polling interval adds nothing.
        const qint64 clicked = wallMicros();
        clickAt(window, kBannerPlay);
        parkPointer();
        std::optional<qint64> ready;
        waitForProgram([&] {
            logs.poll();
            ready = logs.stampOf(QStringLiteral("FIRST_READY_MS"), clicked);
            return ready.has_value();
        }, 30000);
        if (!ready)
            return fail(QStringLiteral("watch page %1 showed no picture").arg(page + 1));
        run.openToReadyMs[page] = double(*ready - clicked) / 1000.0;
        phase(page == 0 ? QStringLiteral("first playing") : QStringLiteral("second playing"));
        watch(setup.playMs);
        if (page == 0) {
            phase(QStringLiteral("back home"));
            clickAt(window, kBack);
            parkPointer();
            watch(2000);
        }
    }
    logs.poll();
    // Checked before the stop below, after which an early end could no longer be told from a
    // normal one.
    if (app.process().state() != QProcess::Running)
        return fail(QStringLiteral("the program ended early"));
    app.stop();
    const std::vector<qint64> swaps = readNumbers(swapLog);
    if (swaps.empty()) {
        run.error = QStringLiteral("no frame was seen");
        return run;
    }
    run.firstFrameMicros = swaps.front();
    run.stalls = readStalls(stallLog);
    run.lines = logs.lines();
    run.ok = true;
    return run;
}
