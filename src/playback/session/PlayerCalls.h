#pragma once

#include "playback/media/MediaTypes.h"
#include "playback/session/PipelineQueue.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

namespace tavik {

struct SessionContext;
class SessionGuard;

namespace media {
class MediaPlayer;
class VideoController;
} // namespace media

// The session's player; throws a state error ("播放器未就绪") when it has none
// (its creation failed).
std::shared_ptr<media::MediaPlayer> sessionPlayer(const std::shared_ptr<SessionContext> &context);

// libmpv calls of the session whose failure is only written to the player
// log: a failed read gives the empty text ("MPV_GET_PROPERTY_ERROR ..."), a
// failed write or command nothing ("MPV_SET_PROPERTY_ERROR ...",
// "MPV_COMMAND_ERROR ..."). They never throw.
QCoro::Task<QString> getPropertyLogged(std::shared_ptr<SessionContext> context, QString name);
QCoro::Task<void> setPropertyLogged(std::shared_ptr<SessionContext> context, QString name, QString value);
// The same for a list property.
QCoro::Task<void> setPropertyListLogged(std::shared_ptr<SessionContext> context, QString name, QStringList values);
QCoro::Task<void> runCommandLogged(std::shared_ptr<SessionContext> context, QStringList args);

// Waits until the session's libmpv player is initialised and its video output
// attached; throws a state error with `unsupported` for any other player.
QCoro::Task<void> waitForNativePlayer(std::shared_ptr<SessionContext> context, QString unsupported);

// Waits until `player` has finished initialising, then at most 10 s for its
// video output (when it has one) to be attached and at most 10 s for the
// output's texture; throws a timeout error.
QCoro::Task<void> waitPlayerReady(std::shared_ptr<media::MediaPlayer> player,
                                  std::shared_ptr<media::VideoController> controller);

// The options of every open (media::applyDirectSourceOptions) for the
// session's pipeline. Never throws.
QCoro::Task<void> applySessionSourceOptions(std::shared_ptr<SessionContext> context);

// Frame interpolation off, as every open does (no filter, no interpolation,
// video synced to audio). Throws on failure.
QCoro::Task<void> disableFrameInterpolation(std::shared_ptr<SessionContext> context);

// Sets the viewer's volume and speed (read as the settings file reads them)
// on the player and publishes them: "PLAYBACK_PREFS_APPLIED ...". Never
// throws: a failure is logged ("PLAYBACK_PREFS_APPLY_ERROR ...").
QCoro::Task<void> applyPlaybackPrefs(std::shared_ptr<SessionContext> context, QString reason, double speed,
                                     double volume);

// Waits for the session's turn to change its pipeline (PipelineQueue); none
// when the session is no longer active by then.
QCoro::Task<std::optional<PipelineQueue::Turn>> takePipelineTurn(std::weak_ptr<SessionContext> weak);

// A reopen of the same open's source is watched like a first open: until its
// file reports a position, the open timeout is in charge (the stall watchdog
// after it). Called before the reopen's media open.
void watchReopen(const std::shared_ptr<SessionContext> &context);

// The same source opened again on the session's (new) player and brought
// back to `position`: the volume, frame interpolation off, the open (playing
// at once), the viewer's speed and volume ("PLAYBACK_PREFS_APPLIED reason=
// <prefsReason>"), then, while `guard` holds, the position restore of
// `openKey` with `restoreReason`. The reopen is watched by the open timeout
// of `openKey`. Throws what the player throws.
struct ReopenAt {
    QString url;
    media::HttpHeaders headers;
    double volume = 75.0;
    double speed = 1.0;
    QString openKey;
    std::chrono::microseconds position{0};
    QString prefsReason;
    QString restoreReason;
};
QCoro::Task<void> reopenAtPosition(SessionGuard guard, ReopenAt plan);

// A failed switch while `guard` holds: `message` becomes the playback error,
// "<toastPrefix><message>" stays on screen, and "<tag>_ERROR <message>" and
// "<tag>_STACK <stack>" go to the player log.
void reportSwitchFailure(const SessionGuard &guard, const QString &message, const QString &stack,
                         const QString &toastPrefix, const QString &tag);

// Runs a save nobody waits for; a failure writes "<prefix>_ERROR <error>" and
// "<prefix>_STACK <trace>" to the player log and shows `toast` unless it is
// empty, while the session is still active.
void saveInBackgroundLogged(QCoro::Task<> saving, const std::shared_ptr<SessionContext> &context, QString prefix,
                            QString toast = {});

} // namespace tavik
