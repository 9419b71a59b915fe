/*
 * Supplies the process-wide player factory and guards the loading of libmpv. Both
 * MpvPlayerFactory::create and the background load go through ensureMediaEngineInitialized, so
 * whichever comes first loads while the other waits on its mutex.
 */
#include "MediaPlayerFactory.h"

#include "MpvApi.h"
#include "MpvPlayer.h"
#include "log/AppLog.h"

#include "platform/ThreadName.h"

#include <QPromise>
#include <QThreadPool>
#include <mutex>

namespace tavik::media {

namespace {
std::shared_ptr<MediaPlayerFactory> &slot()
{
    static std::shared_ptr<MediaPlayerFactory> factory = std::make_shared<MpvPlayerFactory>();
    return factory;
}
} // namespace

MediaPlayerFactory &MediaPlayerFactory::instance() { return *slot(); }

void MediaPlayerFactory::setInstance(std::shared_ptr<MediaPlayerFactory> factory)
{
    slot() = factory ? std::move(factory) : std::make_shared<MpvPlayerFactory>();
}

std::shared_ptr<MediaPlayer> MpvPlayerFactory::create(const MediaPlayerOptions &options)
{
    ensureMediaEngineInitialized();
    return MpvPlayer::create(MpvApi::shared(), options);
}

void ensureMediaEngineInitialized()
{
    static std::mutex lock;
    static bool ready = false;
    std::lock_guard guard(lock);
    if (ready)
        return;
    writeAppLog(QStringLiteral("media engine: loading ") + MpvApi::libraryPath());
    const auto api = MpvApi::shared();
    const unsigned long version = api->client_api_version();
    // Set only after the load succeeded: if shared() throws, the next call tries again.
    ready = true;
    // The major version sits in the upper 16 bits and the minor in the lower: 0x20003 gives 2.3.
    writeAppLog(QStringLiteral("media engine: ready, client API %1.%2").arg(version >> 16).arg(version & 0xffff));
}

QFuture<void> loadMediaEngineInBackground()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    // A QPromise can only be moved, so it is shared to let the task be copied.
    QThreadPool::globalInstance()->start([promise] {
        platform::setCurrentThreadName(QStringLiteral("media-engine-load"));
        try {
            ensureMediaEngineInitialized();
        } catch (...) {
        }
        // Reached after a failed load too, so a waiter on the future is released either way.
        promise->finish();
    });
    return future;
}

} // namespace tavik::media
