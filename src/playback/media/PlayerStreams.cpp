#include "PlayerStreams.h"

#include "MpvNames.h"

#include "Gate.h"
#include "MediaPlayer.h"

#include <cmath>

namespace tavik::media {

namespace {
std::optional<std::chrono::microseconds> secondsToMicros(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double s = value.toDouble(&ok);
    if (!ok || !std::isfinite(s))
        return std::nullopt;
    return std::chrono::microseconds(std::llround(s * 1e6));
}

bool flagOf(const QVariant &value) { return value.isValid() && value.toBool(); }
} // namespace

PlayerStreams::PlayerStreams(MediaPlayer *player) : QObject(nullptr)
{
    connect(player, &MediaPlayer::propertyChanged, this, &PlayerStreams::onProperty);
    connect(player, &MediaPlayer::playerEvent, this, &PlayerStreams::onEvent);
    connect(player, &MediaPlayer::logMessage, this, &PlayerStreams::onLog);
}

bool PlayerStreams::isErrorMessage(const LogMessage &m)
{
    if (m.level != QLatin1String("error"))
        return false;
    static const QStringList prefixes = {QStringLiteral("file"), QStringLiteral("vd"), QStringLiteral("ad"),
                                         QStringLiteral("cplayer"), QStringLiteral("stream")};
    if (prefixes.contains(m.prefix))
        return true;
    return m.prefix == QLatin1String("ffmpeg") && m.text.startsWith(QLatin1String("tcp:"));
}

void PlayerStreams::publishRate(double rate)
{
    m_rate = rate;
    Q_EMIT rateChanged(rate);
}

void PlayerStreams::expectNewFile()
{
    m_awaitingFile = true;
    m_loadIssued = false;
    m_fileLoading = true;
    ++m_fileSerial;
    setFileLoaded(false);
}

void PlayerStreams::fileStopped()
{
    // The stop's own end of file is still to come: the filter of the old
    // file's reports stays on, with no new file to wait for.
    expectNewFile();
    m_fileLoading = false;
    m_eofReached = false;
    m_pausedForCache = false;
    m_playing = false;
    m_buffering = false;
    m_completed = false;
    m_stoppedFile = m_fileSerial;
    m_noFile = true;
}

void PlayerStreams::stopAnswered()
{
    if (m_stoppedFile != m_fileSerial)
        return;
    m_stoppedFile.reset();
    m_awaitingFile = false;
}

void PlayerStreams::setFileLoaded(bool loaded)
{
    if (loaded == m_fileLoaded)
        return;
    m_fileLoaded = loaded;
    Q_EMIT fileLoadedChanged(loaded);
}

void PlayerStreams::loadIssued()
{
    if (m_awaitingFile)
        m_loadIssued = true;
}

void PlayerStreams::loadRefused()
{
    m_fileLoading = false;
    m_awaitingFile = false;
    m_loadIssued = false;
}

void PlayerStreams::setPlaying(bool v)
{
    if (m_awaitingFile || v == m_playing)
        return;
    m_playing = v;
    Q_EMIT playingChanged(v);
}

void PlayerStreams::setBuffering(bool v)
{
    if (m_awaitingFile || v == m_buffering)
        return;
    m_buffering = v;
    Q_EMIT bufferingChanged(v);
}

void PlayerStreams::setCompleted(bool v)
{
    if (m_awaitingFile || v == m_completed)
        return;
    m_completed = v;
    Q_EMIT completedChanged(v);
}

void PlayerStreams::updateBuffering()
{
    // An idle core is a waiting one only while it is meant to run: a paused or
    // finished player is idle too, and must not look stalled.
    // Without a file (a stopped one) nothing waits and nothing plays.
    setBuffering(!m_noFile && (m_pausedForCache || (m_coreIdle && !m_paused && !m_eofReached)));
}

void PlayerStreams::onProperty(const QString &name, const QVariant &value)
{
    // The old file's times, tracks and picture belong to the open before.
    const bool fileBound = name == mpv::timePos || name == mpv::duration || name == mpv::demuxerCacheTime
                           || name == mpv::trackList || name == mpv::videoParams;
    if (m_awaitingFile && fileBound)
        return;
    if (name == mpv::pause) {
        m_paused = flagOf(value);
        if (m_playRequested && !m_noFile)
            setPlaying(!m_paused);
        updateBuffering();
    } else if (name == mpv::pausedForCache) {
        m_pausedForCache = flagOf(value);
        updateBuffering();
    } else if (name == mpv::coreIdle) {
        m_coreIdle = flagOf(value);
        updateBuffering();
    } else if (name == mpv::eofReached) {
        m_eofReached = flagOf(value);
        if (m_eofReached)
            setPlaying(false);
        setCompleted(m_eofReached);
        updateBuffering();
    } else if (name == mpv::timePos) {
        if (auto us = secondsToMicros(value))
            Q_EMIT positionChanged(*us);
    } else if (name == mpv::duration) {
        if (auto us = secondsToMicros(value))
            Q_EMIT durationChanged(*us);
    } else if (name == mpv::demuxerCacheTime) {
        if (auto us = secondsToMicros(value))
            Q_EMIT bufferedChanged(*us);
    } else if (name == mpv::volume) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (value.isValid() && ok && m_volumeApplied)
            Q_EMIT volumeChanged(v);
    } else if (name == mpv::trackList) {
        if (value.isValid())
            Q_EMIT tracksChanged(trackListFromNode(value));
    } else if (name == mpv::videoParams) {
        if (value.isValid() && !value.toMap().isEmpty())
            Q_EMIT videoParamsChanged(videoParamsFromNode(value));
    }
}

void PlayerStreams::onEvent(const PlayerEvent &event)
{
    switch (event.kind) {
    case PlayerEventKind::StartFile:
        // The start of a file loaded before the open's loadfile was answered
        // is the old open's.
        if (m_awaitingFile && !m_loadIssued)
            break;
        if (std::exchange(m_awaitingFile, false) && m_buffering) {
            // A file that starts is buffering, whatever the player said
            // before it (a new player stands in with its own flags).
            Q_EMIT bufferingChanged(true);
        }
        m_loadIssued = false;
        m_noFile = false;
        m_eofReached = false;
        // The old file's wait for its cache is not the new one's.
        m_pausedForCache = false;
        // What the old file last said of playing was not delivered: a paused
        // open says so here.
        setPlaying(m_playRequested);
        setBuffering(true);
        setCompleted(false);
        break;
    case PlayerEventKind::FileLoaded:
        if (!m_awaitingFile) {
            m_fileLoading = false;
            setFileLoaded(true);
        }
        break;
    case PlayerEventKind::EndFile:
        if (!m_awaitingFile) {
            m_fileLoading = false;
            setFileLoaded(false);
        }
        setPlaying(false);
        setBuffering(false);
        break;
    case PlayerEventKind::PlaybackRestart:
        updateBuffering();
        break;
    default:
        break;
    }
}

void PlayerStreams::onLog(const LogMessage &message)
{
    m_message = message;
    ++m_messageNumber;
    if (isErrorMessage(message) && !m_awaitingFile)
        Q_EMIT errorOccurred(message.text);
    Q_EMIT logReceived(message);
}

std::vector<StreamSubscription> PlayerStreams::subscribe(QObject *context, const PlayerStreamHandlers &h)
{
    std::vector<StreamSubscription> subs;
    auto add = [&](auto signal, const auto &handler) {
        if (handler)
            subs.emplace_back(connect(this, signal, context, handler));
    };
    add(&PlayerStreams::playingChanged, h.playing);
    add(&PlayerStreams::bufferingChanged, h.buffering);
    add(&PlayerStreams::completedChanged, h.completed);
    add(&PlayerStreams::positionChanged, h.position);
    add(&PlayerStreams::durationChanged, h.duration);
    add(&PlayerStreams::bufferedChanged, h.buffered);
    add(&PlayerStreams::volumeChanged, h.volume);
    add(&PlayerStreams::rateChanged, h.rate);
    add(&PlayerStreams::tracksChanged, h.tracks);
    add(&PlayerStreams::videoParamsChanged, h.videoParams);
    add(&PlayerStreams::errorOccurred, h.error);
    add(&PlayerStreams::logReceived, h.log);
    return subs;
}

QCoro::Task<bool> waitFileLoaded(std::shared_ptr<MediaPlayer> player, std::chrono::milliseconds limit)
{
    if (!player || player->isDisposed())
        co_return false;
    if (!player->streams().fileLoading())
        co_return player->streams().fileLoaded();
    const auto gate = std::make_shared<Gate>();
    // Any change wakes the wait: loaded, or a new open that makes it moot.
    const QMetaObject::Connection connection =
        QObject::connect(&player->streams(), &PlayerStreams::fileLoadedChanged, [gate](bool) { gate->open(); });
    auto waiting = gate->wait(limit);
    co_await waiting;
    QObject::disconnect(connection);
    co_return player->streams().fileLoaded();
}

} // namespace tavik::media
