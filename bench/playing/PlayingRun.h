#pragma once

#include <QMap>
#include <QString>

class QProcess;

// One measured stretch of playback, seen from outside the playing process:
// its CPU time (all threads, user and system) from /proc, its frames from the
// preloaded swap probe, the machine's load while it ran.
struct PlayingRun {
    bool ok = false;
    QString error;
    double cpuPerSecond = 0;   // CPU seconds per second of playback
    double framesPerSecond = 0; // buffer swaps per second
    double loadAverage = 0;     // the one-minute load average at the end
    // CPU seconds per second of playback by thread name (threads of one
    // name, such as a pool's, summed): where the time goes.
    QMap<QString, double> threadCpuPerSecond;
};

struct PlayingSetup {
    QString swapProbe;  // startup_swap_probe.so
    QString bareClient; // playing_bare_client
    QString clipUrl;    // the clip on the benchmark's own server, for the bare client
    QString referer;    // the header that server asks for
    QString mediaDir;   // the stand-in's media folder with the clip added
    QString scenario;   // the stand-in's scenario that plays the clip
    QString program;    // the program's executable
    int settleMs = 4000;  // from the first frame (or the open) to the start of the measurement
    int measureMs = 8000; // the measured stretch
};

// The bare libmpv client playing the clip in its own window.
PlayingRun measureBarePlaying(const PlayingSetup &setup);
// The program on the stand-in service: the home page's banner opens the
// title's watch page, whose player plays the clip.
PlayingRun measureProgramPlaying(const PlayingSetup &setup);
