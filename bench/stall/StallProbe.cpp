// Preloaded into the program under measurement: a precise 5 ms timer on the
// main thread, started once the event loop runs. Each tick that comes later
// than its interval says the main thread was busy (or waiting) that long; every
// lateness of 4 ms or more is appended to the file named by STALL_PROBE_LOG as
// "<wall-clock end, microseconds since the epoch> <lateness in microseconds>".
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds kInterval{5};
constexpr qint64 kReportFromMicros = 4000;

qint64 wallMicros()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void startProbe()
{
    const char *path = std::getenv("STALL_PROBE_LOG");
    if (!path || !QCoreApplication::instance())
        return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Queued: the first tick is armed from inside the running event loop, so
    // the start-up before it is not counted as lateness.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [fd] {
        auto *timer = new QTimer(QCoreApplication::instance());
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(kInterval);
        auto last = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
        QObject::connect(timer, &QTimer::timeout, timer, [fd, last] {
            const auto now = std::chrono::steady_clock::now();
            const qint64 late =
                std::chrono::duration_cast<std::chrono::microseconds>(now - *last - kInterval).count();
            *last = now;
            if (late < kReportFromMicros)
                return;
            char line[48];
            const int n = std::snprintf(line, sizeof line, "%lld %lld\n", static_cast<long long>(wallMicros()),
                                        static_cast<long long>(late));
            if (n > 0)
                (void)!::write(fd, line, size_t(n));
        });
        timer->start();
    }, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
