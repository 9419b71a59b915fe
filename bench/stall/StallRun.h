#pragma once

#include "ProgramWindow.h"
#include "Spread.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// One stall of the main thread: the probe's tick that came late.
struct Stall {
    qint64 endMicros = 0;  // wall clock, when the late tick ran
    qint64 lateMicros = 0; // how late it was
};

struct StallSetup {
    QString program;
    QString swapProbe;
    QString stallProbe;
    int playMs = 10000; // how long each watch page plays
};

// One walk along the viewer's path, with what the probes and logs saw.
struct StallRun {
    bool ok = false;
    QString error;
    qint64 firstFrameMicros = 0;
    std::vector<Stall> stalls;
    // Log lines of app.log and of the player log (kept across the player
    // log's emptying at each player start), each with its stamp.
    std::vector<std::pair<qint64, QString>> lines;
    // The path's steps: (wall clock at its start, its name).
    std::vector<std::pair<qint64, QString>> phases;
    // From each watch page's click to its first picture ready ("FIRST_READY_MS").
    std::array<double, 2> openToReadyMs{0, 0};

    std::vector<Stall> longestAfterFirstFrame(size_t n) const;
    int countOver(qint64 micros) const;
    QString phaseAt(qint64 micros) const;
    // The log lines stamped within the stall (and just around it).
    QStringList linesAround(const Stall &stall) const;
};

StallRun measureStallRun(const StallSetup &setup);
QString formatStamp(qint64 wallMicros);
