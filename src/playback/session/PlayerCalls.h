#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>

namespace tavik {

struct SessionContext;

// libmpv calls of the session whose failure is only written to the player
// log: a failed read gives the empty text ("MPV_GET_PROPERTY_ERROR ..."), a
// failed write or command nothing ("MPV_SET_PROPERTY_ERROR ...",
// "MPV_COMMAND_ERROR ..."). They never throw.
QCoro::Task<QString> getPropertyLogged(std::shared_ptr<SessionContext> context, QString name);
QCoro::Task<void> setPropertyLogged(std::shared_ptr<SessionContext> context, QString name, QString value);
QCoro::Task<void> runCommandLogged(std::shared_ptr<SessionContext> context, QStringList args);

// Waits until the session's libmpv player is initialised and its video output
// attached; throws a state error with `unsupported` for any other player.
QCoro::Task<void> waitForNativePlayer(std::shared_ptr<SessionContext> context, QString unsupported);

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

} // namespace tavik
