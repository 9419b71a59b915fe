#include "MpvCore.h"

#include "platform/HeapPolicy.h"
#include "startup/AppExit.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavik::media {

namespace {
struct DestroyTracker {
    std::mutex lock;
    std::condition_variable done;
    int pending = 0;
};

DestroyTracker &tracker()
{
    // Never destroyed: destroy threads may still finish during process exit.
    static DestroyTracker *t = new DestroyTracker;
    return *t;
}

void addPending()
{
    auto &t = tracker();
    std::lock_guard guard(t.lock);
    ++t.pending;
}

void removePending()
{
    auto &t = tracker();
    std::lock_guard guard(t.lock);
    --t.pending;
    t.done.notify_all();
}

void registerExitDrainOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        AppExit::instance().addDrain([](std::chrono::milliseconds limit) {
            return MpvCore::waitForPendingDestroys(limit);
        });
    });
}
} // namespace

MpvCore::MpvCore(std::shared_ptr<const MpvApi> api, mpv_handle *handle)
    : m_api(std::move(api)), m_handle(handle)
{
    registerExitDrainOnce();
}

MpvCore::~MpvCore()
{
    if (!m_handle)
        return;
    addPending();
    std::thread([api = m_api, handle = m_handle] {
        api->terminate_destroy(handle);
        // The core's threads (demuxer, decoders, audio, cache) are gone now,
        // and what they freed stays in the C library's per-thread heaps,
        // about 1 MB more with every player: the next core's threads are
        // given other heaps and leave those half used. Handed back here, off
        // the main thread, once per player.
        platform::returnFreedMemory();
        removePending();
    }).detach();
}

MpvCore::PendingHold::PendingHold()
{
    addPending();
}

MpvCore::PendingHold::~PendingHold()
{
    removePending();
}

bool MpvCore::waitForPendingDestroys(std::chrono::milliseconds limit)
{
    auto &t = tracker();
    std::unique_lock guard(t.lock);
    return t.done.wait_for(guard, limit, [&] { return t.pending == 0; });
}

int MpvCore::pendingDestroys()
{
    auto &t = tracker();
    std::lock_guard guard(t.lock);
    return t.pending;
}

} // namespace tavik::media
