#pragma once

#include <QProcess>

namespace tavik::bench {

// Ends a measured program: politely first, then for good.
inline void stopProcess(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace tavik::bench
