#pragma once

#include "MediaPlayer.h"

#include <QtGlobal>

namespace tavik::media {

// The demuxer options of every player ("demuxer-lavf-o").
QString demuxerLavfOptions();
// What every player is created with, for a cache budget in bytes.
MediaPlayerOptions playerCreationOptions(qint64 cacheBudgetBytes);

// The values set before every open, in their order.
struct DirectSourceSettings {
    QString cacheDir;
    qint64 cacheBudgetBytes = 0;
    QString hwdec;
    bool compatibility = false;
};
QList<QPair<QString, QString>> directSourceOptionValues(const DirectSourceSettings &settings);

} // namespace tavik::media
