#pragma once

#include "MpvApi.h"

#include <chrono>
#include <memory>

namespace tavik::media {

// One libmpv core. It is shared by the player and by whatever renders its
// video, so the core is destroyed only after the last render context is gone.
// Destruction runs on a thread of its own: mpv_terminate_destroy can block
// while FFmpeg waits on the network.
class MpvCore {
public:
    MpvCore(std::shared_ptr<const MpvApi> api, mpv_handle *handle);
    ~MpvCore();
    MpvCore(const MpvCore &) = delete;
    MpvCore &operator=(const MpvCore &) = delete;

    const MpvApi &api() const { return *m_api; }
    mpv_handle *handle() const { return m_handle; }

    // Waits, at most `limit`, until every core handed to a destroy thread is
    // gone and every `PendingHold` let go; true when none is left.
    static bool waitForPendingDestroys(std::chrono::milliseconds limit);
    static int pendingDestroys();

    // Held by a thread of ours that keeps a core alive for a while: until it
    // is let go, the core's last reference may yet be dropped there, so it
    // counts as a destroy still pending (the exit drain waits for it too).
    class PendingHold {
    public:
        PendingHold();
        ~PendingHold();
        PendingHold(const PendingHold &) = delete;
        PendingHold &operator=(const PendingHold &) = delete;
    };

private:
    std::shared_ptr<const MpvApi> m_api;
    mpv_handle *m_handle;
};

} // namespace tavik::media
