#pragma once

#include "playback/session/ProbeState.h"
#include "playback/session/SessionDependencies.h"
#include "playback/session/ViewerFields.h"

#include <memory>

namespace tavik {

class BarSeek;
class DecodePolicy;
class FullscreenControl;
class KeyboardSeek;
class NativeCursor;
class OpeningSequence;
class PerfGuard;
class PictureEnhancement;
class PlaybackFlagsControl;
class PlaybackProgress;
class PlaybackRecovery;
class PlayerEvents;
class PlayerKeyMap;
class QualitySwitch;
class SessionDanmaku;
class SessionHooks;
class SettingsPanelActions;
class ViewerAdjustments;
class ViewerControls;
class VideoFallback;

// Everything one playback session is made of, in one bundle owned by shared
// pointer: the state object holds it while it exists, and each running
// coroutine of the session holds it too (a SessionHold), so no coroutine
// ever resumes on a freed collaborator. Members go in reverse order of
// their declaration.
//
// The one rule of the pipeline: every change of it (the open, the retry's
// reopen, a quality switch, a decoding choice, the compatibility fallback,
// the viewer's enhancement, the live hwdec repair) waits for its turn in the
// context's PipelineQueue and holds it to its end, so they run one at a time
// in the order they were asked for. A change reads the session when its turn
// comes, not when it was asked for: a viewer's choice is remembered at the
// click and taken by the change that applies it, and choices that pile up
// meanwhile collapse into the newest (DecodePolicy, PictureEnhancement). No
// collaborator takes turns of its own beside it.
struct SessionParts {
    explicit SessionParts(SessionDependencies dependencies);
    ~SessionParts();
    SessionParts(const SessionParts &) = delete;
    SessionParts &operator=(const SessionParts &) = delete;

    SessionDependencies deps;
    std::shared_ptr<SessionContext> context;
    std::unique_ptr<OpeningSequence> opening;
    std::shared_ptr<SessionHooks> hooks;
    std::unique_ptr<PlaybackProgress> progress;
    ProbeState probe;
    std::unique_ptr<NativeCursor> cursor;
    std::unique_ptr<PlaybackFlagsControl> flags;
    std::unique_ptr<PlaybackRecovery> recovery;
    std::unique_ptr<VideoFallback> fallback;
    std::unique_ptr<PlayerEvents> events;
    std::unique_ptr<QualitySwitch> quality;
    std::unique_ptr<DecodePolicy> decoding;
    std::unique_ptr<PerfGuard> perfGuard;
    std::unique_ptr<PictureEnhancement> enhancement;
    std::unique_ptr<SessionDanmaku> danmaku;
    ViewerFields viewer;
    std::unique_ptr<ViewerControls> controls;
    std::unique_ptr<KeyboardSeek> keyboardSeek;
    std::unique_ptr<PlayerKeyMap> keyMap;
    std::unique_ptr<BarSeek> barSeek;
    std::unique_ptr<ViewerAdjustments> adjustments;
    std::unique_ptr<FullscreenControl> fullscreen;
    std::unique_ptr<SettingsPanelActions> settingsPanel;
};

} // namespace tavik
