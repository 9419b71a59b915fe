#pragma once

#include "MediaPlayer.h"
#include "VideoController.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace tavik::media {

class MediaPlayerFactory;

// Writes one player-log line (the session's appendPlayerLog).
using PlayerLogFn = std::function<void(const QString &)>;

// A player with its video output, as the session keeps them.
struct VideoPipeline {
    std::shared_ptr<MediaPlayer> player;
    std::shared_ptr<VideoController> videoController;
    bool hardware = true;
    QString hwdec;
};

// Creates the player with the creation options and its video output, turns
// looping off and logs "VIDEO_PIPELINE_CREATE ...". The video output is
// attached without waiting (see applyDirectSourceOptions).
VideoPipeline createVideoPipeline(MediaPlayerFactory &factory, bool hardware, const QString &hwdec,
                                  const PlayerLogFn &log);

// What applyDirectSourceOptions needs of the session.
struct DirectSourceContext {
    QString cacheDir;
    qint64 cacheBudgetBytes = 0;
    bool compatibility = false;
    bool hardware = true;
    QString hwdec;
};

// Sets the options of every open in their order. Never fails: a failure is
// logged ("DIRECT_SOURCE_OPTIONS_ERROR ...") and the open goes on.
QCoro::Task<void> applyDirectSourceOptions(std::shared_ptr<MediaPlayer> player,
                                           std::shared_ptr<VideoController> controller,
                                           DirectSourceContext context, PlayerLogFn log);

// Starts observing "hwdec-current" once the player is ready; the values arrive
// as the player's propertyChanged("hwdec-current", ...). Only for a libmpv
// player; a failure logs "HWDEC_OBSERVE_ERROR ...".
QCoro::Task<void> observeHwdecCurrent(std::shared_ptr<MediaPlayer> player,
                                      std::shared_ptr<VideoController> controller, PlayerLogFn log);

// "demuxer-cache-duration" in seconds; none for other players or on failure.
QCoro::Task<std::optional<double>> readDemuxerCacheDuration(std::shared_ptr<MediaPlayer> player);

// Reads the cache duration; when `stillWanted` holds after the read (view
// mounted, open key unchanged, still buffering), hands the value, or -1.0
// when there is none, to `store`.
QCoro::Task<void> sampleStallBaseline(std::shared_ptr<MediaPlayer> player, std::function<bool()> stillWanted,
                                      std::function<void(double)> store);

// The time the video output is given to attach and to register its texture.
constexpr std::chrono::milliseconds kVideoOutputWait{10'000};

} // namespace tavik::media
