#pragma once

#include "Spread.h"
#include "UniqueSet.h"

#include <QString>
#include <QStringList>
#include <vector>

// One measured start of a program, seen from outside: the preloaded swap
// probe stamps its frames, the program's app.log tells when the home page's
// data arrived, /proc tells its memory.
struct StartupRun {
    bool ok = false;
    QString error;
    double firstFrameMs = 0; // process start to the first buffer swap
    double homeMs = 0;       // to the first swap after "HOME dashboard.load.ok"
    // Memory 5 s after the home page (or the first frame), from smaps_rollup:
    // resident (file pages counted whole in every process that maps them),
    // proportional (shared pages split among their processes) and unique
    // (the pages no other process maps: what the program itself keeps).
    double rssMiB = 0;
    double pssMiB = 0;
    double ussMiB = 0;
    // The anonymous pages alone (heaps, stacks, the renderer's memory): the
    // unique set counts a library's pages only while no other process maps
    // them, so it moves with whatever else runs; these do not.
    double anonymousMiB = 0;
    // The unique set by mapping at the same moment.
    UniqueSetByMapping uniqueSet;
};

struct StartupTarget {
    QString program;
    QStringList arguments;
    // Whether to wait for the home page ("HOME dashboard.load.ok" in app.log).
    bool hasHomePage = false;
};

StartupRun measureStartup(const StartupTarget &target, const QString &swapProbe, int idleMs);

