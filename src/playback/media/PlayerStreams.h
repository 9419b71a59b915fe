#pragma once

#include "MediaTypes.h"

#include <QCoro/QCoroTask>
#include <memory>

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace tavik::media {

class MediaPlayer;

// A subscription to one stream; cancelling it stops the deliveries.
class StreamSubscription {
public:
    StreamSubscription() = default;
    explicit StreamSubscription(QMetaObject::Connection c) : m_connection(std::move(c)) {}
    void cancel() { QObject::disconnect(m_connection); }
    bool isActive() const { return static_cast<bool>(m_connection); }

private:
    QMetaObject::Connection m_connection;
};

// The handlers of the twelve streams; a missing one is not subscribed.
struct PlayerStreamHandlers {
    std::function<void(bool)> playing;
    std::function<void(bool)> buffering;
    std::function<void(bool)> completed;
    std::function<void(std::chrono::microseconds)> position;
    std::function<void(std::chrono::microseconds)> duration;
    std::function<void(std::chrono::microseconds)> buffered;
    std::function<void(double)> volume;
    std::function<void(double)> rate;
    std::function<void(const TrackList &)> tracks;
    std::function<void(const VideoParams &)> videoParams;
    std::function<void(const QString &)> error;
    std::function<void(const LogMessage &)> log;
};

// The twelve event streams of a player, derived from its libmpv events:
//  1 playing     "pause" inverted, once a play was requested; true at the start
//                of a file, false at its end and when "eof-reached" turns true
//  2 buffering   true at the start of a file; "paused-for-cache"; "core-idle",
//                but only while not paused and not at the end of the file
//                ("core-idle" is also true on every pause and at the end);
//                false at the end of a file
//  3 completed   "eof-reached"; false at the start of a file
//  4 position    "time-pos"           5 duration  "duration"
//  6 buffered    "demuxer-cache-time" 7 volume    "volume"
//  8 rate        the speed last set through MediaPlayer::setSpeed
//  9 tracks      "track-list"        10 video parameters "video-params"
// 11 error       log messages of level "error" from "file", "vd", "ad",
//                "cplayer" or "stream", or from "ffmpeg" starting with "tcp:"
// 12 log         every log message
// The three flags are delivered only when they change.
//
// Between the start of an open and the start of the file it loads, what the
// file being replaced still reports (its position, duration, cache, flags,
// end, tracks, video parameters and errors) is not delivered: it belongs to
// the open before. The loadfile's reply orders it: libmpv queues the old
// file's events before that reply and the new file's start after it. The
// volume a player reports before its first set volume is its own default,
// not the viewer's, and is not delivered either.
class PlayerStreams : public QObject {
    Q_OBJECT
public:
    explicit PlayerStreams(MediaPlayer *player);

    // Subscribes the given handlers in the order above, delivered on
    // `context`'s thread while `context` lives.
    std::vector<StreamSubscription> subscribe(QObject *context, const PlayerStreamHandlers &handlers);

    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    bool completed() const { return m_completed; }
    double rate() const { return m_rate; }

    // Called by the player's own operations.
    void setPlayRequested(bool requested) { m_playRequested = requested; }
    bool playRequested() const { return m_playRequested; }
    void publishRate(double rate);
    // An open begins (or a new player stands in for an old one): from now on
    // the current file, if any, is being replaced.
    void expectNewFile();
    // The open's loadfile was answered: the next file start is its file.
    // A refused loadfile replaces nothing: the current file goes on.
    void loadIssued();
    void loadRefused();
    // The first set volume was answered: later reports are the viewer's.
    void volumeApplied() { m_volumeApplied = true; }
    // Between an open's start and the start of its file.
    bool awaitingFile() const { return m_awaitingFile; }
    // The open's file is loaded (libmpv said so) and has not ended: commands
    // on it, a seek above all, can run.
    bool fileLoaded() const { return m_fileLoaded; }
    // An open's file is on its way: opened, not yet loaded nor ended.
    bool fileLoading() const { return m_fileLoading; }
    // The file was stopped on purpose (a failed open leaves nothing playing):
    // what it still reports is not delivered, and the three flags fall.
    void fileStopped();
    // The stop was answered: the old file's reports are through, and no
    // file is awaited any more (unless an open came meanwhile).
    void stopAnswered();
    // Counts the opens (and new players): a reader of the messages knows
    // which file a message belongs to.
    quint64 fileSerial() const { return m_fileSerial; }
    // The message being delivered (to the error and log streams), with its
    // number; both streams see the same number for one message.
    const LogMessage &currentMessage() const { return m_message; }
    quint64 messageNumber() const { return m_messageNumber; }

    // The error test of stream 11.
    static bool isErrorMessage(const LogMessage &message);

Q_SIGNALS:
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void completedChanged(bool completed);
    void positionChanged(std::chrono::microseconds position);
    void durationChanged(std::chrono::microseconds duration);
    void bufferedChanged(std::chrono::microseconds buffered);
    void volumeChanged(double volume);
    void rateChanged(double rate);
    void tracksChanged(const tavik::media::TrackList &tracks);
    void videoParamsChanged(const tavik::media::VideoParams &params);
    void errorOccurred(const QString &text);
    void logReceived(const tavik::media::LogMessage &message);
    // The open's file was loaded (not delivered through the handlers).
    void fileLoadedChanged(bool loaded);

private:
    void onProperty(const QString &name, const QVariant &value);
    void onEvent(const PlayerEvent &event);
    void onLog(const LogMessage &message);
    void setPlaying(bool v);
    void setBuffering(bool v);
    void setCompleted(bool v);
    void setFileLoaded(bool loaded);
    void updateBuffering();

    bool m_playRequested = false;
    bool m_paused = true;
    bool m_pausedForCache = false;
    bool m_coreIdle = true;
    bool m_eofReached = false;
    bool m_playing = false;
    bool m_buffering = true;
    bool m_completed = false;
    double m_rate = 1.0;
    bool m_awaitingFile = false;
    bool m_loadIssued = false;
    bool m_volumeApplied = false;
    bool m_fileLoaded = false;
    bool m_fileLoading = false;
    quint64 m_fileSerial = 0;
    std::optional<quint64> m_stoppedFile;
    // The file was stopped and no other has started.
    bool m_noFile = false;
    LogMessage m_message;
    quint64 m_messageNumber = 0;
};

// True once the open's file is loaded (at once when no open is on its way);
// false when `limit` passed first or another open (or the end of the file)
// came before.
QCoro::Task<bool> waitFileLoaded(std::shared_ptr<MediaPlayer> player, std::chrono::milliseconds limit);

} // namespace tavik::media
