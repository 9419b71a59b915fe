/*
 * Builds the session's operations out of the virtual property and command calls that a concrete
 * player supplies. open() keeps the headers and start position in m_item, and onHook passes them
 * on when the file's "on_load" hook runs, so m_item must be filled before loadfile is sent.
 * m_streams is told of loads, play requests, volume and rate around those calls, while m_pauseHeld
 * turns a request to play into a paused one or drops it.
 */
#include "MediaPlayer.h"

#include "MpvNames.h"

#include "MediaLog.h"
#include "PlayerStreams.h"
#include "error/AppError.h"

#include <QLocale>

namespace tavik::media {

void throwPlayerDisposed(const char *operation)
{
    throw AppError(QStringLiteral("播放器已释放"),
                   QString::fromLatin1(operation) + QStringLiteral(" after dispose"));
}

MediaPlayer::MediaPlayer(QObject *parent)
    : QObject(parent), m_streams(std::make_unique<PlayerStreams>(this))
{
    connect(this, &MediaPlayer::hookRun, this, &MediaPlayer::onHook);
}

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::ensureAlive(const char *operation) const
{
    if (isDisposed())
        throwPlayerDisposed(operation);
}

void MediaPlayer::onHook(const QString &name, quint64 id)
{
    // The core waits until the hook is continued: it must be, whatever fails.
    try {
        if (name == QLatin1String("on_load")) {
            // Absent headers or start are not set here: the "on_unload" branch puts both
            // properties back to neutral values.
            if (!m_item.headerFields.isEmpty())
                setPropertyListNow(mpv::httpHeaderFields, m_item.headerFields);
            if (m_item.startSeconds)
                setPropertyNow(mpv::start, formatReal(*m_item.startSeconds, 3));
        } else if (name == QLatin1String("on_unload")) {
            setPropertyListNow(mpv::httpHeaderFields, {});
            setPropertyNow(mpv::start, QStringLiteral("none"));
        }
    } catch (const std::exception &e) {
        qCWarning(lcMedia) << "hook" << name << "failed:" << e.what();
    }
    try {
        continueHook(id);
    } catch (const std::exception &e) {
        qCWarning(lcMedia) << "hook" << name << "could not continue:" << e.what();
    }
}

QCoro::Task<void> MediaPlayer::open(QString url, HttpHeaders headers, bool play,
                                    std::optional<double> startSeconds)
{
    // Inside a coroutine this error travels in the returned task and is met when the caller awaits
    // it.
    ensureAlive("open");
    // A request to play under a hold becomes false here, so pause is set to "yes" before loadfile.
    play = play && !m_pauseHeld;
    m_item = {headerFieldEntries(headers), startSeconds};
    m_streams->setPlayRequested(play);
    // From here the code reaches loadIssued or, when an awaited call throws, loadRefused.
    m_streams->expectNewFile();
    QStringList args;
    args << mpv::loadfile << url << QString::fromUtf8("replace");
    try {
        // A paused open must not play a moment of the new file first.
        if (!play) {
            auto pausing = setProperty(mpv::pause, QString::fromUtf8("yes"));
            co_await pausing;
        }
        auto loading = command(args);
        co_await loading;
    } catch (...) {
        m_streams->loadRefused();
        throw;
    }
    m_streams->loadIssued();
    if (play && m_pauseHeld) {
        // Held while the loadfile was on its way: the file starts paused.
        m_streams->setPlayRequested(false);
    } else if (play) {
        // A failure here reaches the caller, but the load stands, so loadRefused is not called.
        auto playing = setProperty(mpv::pause, QString::fromUtf8("no"));
        co_await playing;
    }
}

QCoro::Task<void> MediaPlayer::play()
{
    ensureAlive("play");
    if (m_pauseHeld)
        co_return;
    m_streams->setPlayRequested(true);
    auto setPropertyTask = setProperty(mpv::pause, QString::fromUtf8("no"));
    co_await setPropertyTask;
}

QCoro::Task<void> MediaPlayer::pause()
{
    ensureAlive("pause");
    auto setPropertyTask = setProperty(mpv::pause, QString::fromUtf8("yes"));
    co_await setPropertyTask;
}

QCoro::Task<void> MediaPlayer::seek(double seconds)
{
    ensureAlive("seek");
    QStringList args;
    args << mpv::seek << formatReal(seconds, 3) << QString::fromUtf8("absolute");
    auto commandTask = command(args);
    co_await commandTask;
}

QCoro::Task<void> MediaPlayer::setVolume(double volume)
{
    ensureAlive("setVolume");
    // The shortest text that reads back as the same double: 0.1 gives "0.1", with no rounding
    // tail.
    auto setPropertyTask = setProperty(mpv::volume, QString::number(volume, 'g', QLocale::FloatingPointShortest));
    co_await setPropertyTask;
    m_streams->volumeApplied();
}

QCoro::Task<void> MediaPlayer::setSpeed(double speed)
{
    ensureAlive("setSpeed");
    // Written as a negation so that NaN, which fails every comparison, is refused along with 0 and
    // negatives.
    if (!(speed > 0))
        throw AppError(QString::fromUtf8("播放速度无效"), QString::number(speed));
    // Published at once, so that what follows the speed (the bullet comments,
    // the menu) moves with the viewer's choice; a refused change takes it back.
    const double previous = m_streams->rate();
    m_streams->publishRate(speed);
    try {
        auto setPropertyTask = setProperty(mpv::speed, QString::number(speed, 'g', QLocale::FloatingPointShortest));
        co_await setPropertyTask;
    } catch (...) {
        // Taken back only while this call's rate is still the published one. Going from 1.0 to 1.5
        // and then to 2.0, a late failure of the 1.5 finds 2.0 and leaves it.
        if (m_streams->rate() == speed)
            m_streams->publishRate(previous);
        throw;
    }
}

} // namespace tavik::media
