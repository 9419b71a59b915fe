#pragma once

// Waiting and CPU accounting shared by the benchmarks that play media.
#include "VideoPipeline.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <sys/resource.h>

namespace tavik::bench {

// Runs the event loop (blocking, not polling: the CPU figures count every
// thread) until `done` or `limitMs` passed.
inline bool spin(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer t;
    t.start();
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || t.elapsed() > limitMs)
            loop.quit();
    });
    poll.start();
    loop.exec();
    return done();
}

// User and system CPU seconds of the whole process so far.
inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// The direct-source options of a bench pipeline; `*done` once applied.
inline QCoro::Task<void> applyOptions(media::VideoPipeline pipeline, QString cacheDir, bool *done)
{
    media::DirectSourceContext context;
    context.cacheDir = cacheDir;
    context.cacheBudgetBytes = 32 << 20;
    context.hwdec = pipeline.hwdec;
    co_await media::applyDirectSourceOptions(pipeline.player, pipeline.videoController, context,
                                             media::PlayerLogFn());
    *done = true;
}

} // namespace tavik::bench
