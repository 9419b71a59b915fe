#pragma once

#include "playback/session/DanmakuFields.h"
#include "playback/session/PlayRequest.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavik {

struct SessionContext;

// The session's bullet-comment pipeline: its buckets, paced emission,
// per-minute loads and renderer coupling. It is built above the session (in
// the danmaku folder) and handed in through SessionDependencies; the session
// owns it and calls it at these points. The plain one does nothing but
// hold the fields.
class SessionDanmaku {
public:
    virtual ~SessionDanmaku() = default;

    DanmakuFields &fields() { return m_fields; }
    const DanmakuFields &fields() const { return m_fields; }

    // Every open starts here (with the request, or none without one).
    virtual void resetForSource(const std::optional<PlayRequest> & /*request*/) {}
    // The open path: the minute of the current position, and again 1.5 s
    // after the media opened for `openKey`.
    virtual void requestMinute() {}
    // The open path, after the first minute: the outside comments' match
    // for `openKey`, not awaited.
    virtual void autoMatchExternalDanmaku(const QString & /*openKey*/, const PlayRequest & /*request*/) {}
    virtual void scheduleInternalFetch(const QString & /*openKey*/) {}
    // Each position report of the player.
    virtual void positionTick(std::chrono::microseconds /*position*/) {}
    // The playing or buffering flag changed.
    virtual void syncWithPlayback() {}
    // After every seek and switch: the renderer cleared, the second emitted again.
    virtual void resetTimeline() {}
    // The renderer's options built anew for this playback speed (a forward
    // hold plays at 2 without the viewer's speed changing).
    virtual void updateRenderSpeed(double /*speed*/) {}
    // The performance guard changed (or gave back) its frame-rate cap: the
    // renderer's options built anew from the published look with
    // `fpsOverride`, when a renderer exists. The viewer's settings stay.
    virtual void updateRenderOptions(std::optional<int> /*fpsOverride*/) {}
    // The guard switched bullet comments off: the renderer stops drawing.
    virtual void pauseRenderer() {}
    // Tear-down: every timer cancelled.
    virtual void dispose() {}

private:
    DanmakuFields m_fields;
};

using SessionDanmakuFactory = std::function<std::unique_ptr<SessionDanmaku>(std::shared_ptr<SessionContext>)>;

} // namespace tavik
