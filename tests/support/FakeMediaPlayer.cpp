/*
 * Stands in for the media player by recording calls as text and answering from scripted values and
 * failures. An asynchronous call is recorded first, then passes gate(), where a test can hold it,
 * and only then fails or returns. Player events come from the emit methods, or from afterLoad()
 * once a loadfile command has gone through. Held calls and initialization waiters are resumed on
 * the stack of whoever releases them, dispose() included.
 */
#include "FakeMediaPlayer.h"

#include "MpvCaptures.h"

namespace tavik::test {

using namespace tavik::media;

// Suspends a call until its Pending is released. The shared pointer keeps the Pending alive after
// the release code drops its list, and an already finished one does not suspend at all.
struct FakeMediaPlayer::HoldAwaiter {
    std::shared_ptr<Pending> pending;
    bool await_ready() const noexcept { return pending->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { pending->handle = h; }
    void await_resume() const noexcept {}
};

namespace {
// Gives the recorded form of a list: "a" and "b" become [a|b], and an empty list becomes [].
QString listText(const QStringList &values) { return QLatin1Char('[') + values.join(QLatin1Char('|')) + QLatin1Char(']'); }
}

FakeMediaPlayer::FakeMediaPlayer(MediaPlayerOptions options) : m_options(std::move(options))
{
    for (const auto &[name, format] : m_options.observed) {
        Q_UNUSED(format);
        m_observed << name;
    }
    // libmpv reports an observed property's first value once it runs.
    QMetaObject::invokeMethod(this, [this] { reportDefaultVolume(); }, Qt::QueuedConnection);
    // Remembers the latest position so that afterLoad() can replay it as a late report from the
    // previous file.
    connect(this, &MediaPlayer::propertyChanged, this, [this](const QString &name, const QVariant &value) {
        if (name == QLatin1String("time-pos"))
            m_lastPosition = value;
    });
}

// Reports at most once: either the queued call from the constructor or the first volume set gets
// here first, and the other finds the flag cleared.
void FakeMediaPlayer::reportDefaultVolume()
{
    if (!m_defaultVolumePending || m_disposed)
        return;
    m_defaultVolumePending = false;
    Q_EMIT propertyChanged(QStringLiteral("volume"), 100.0);
}

void FakeMediaPlayer::afterLoad()
{
    if (m_disposed)
        return;
    // These late reports go out before StartFile, so a listener must tell the old file's state
    // from the new one's by event order.
    if (m_replaysOldFile) {
        if (m_lastPosition.isValid())
            Q_EMIT propertyChanged(QStringLiteral("time-pos"), m_lastPosition);
        Q_EMIT propertyChanged(QStringLiteral("core-idle"), true);
        Q_EMIT propertyChanged(QStringLiteral("paused-for-cache"), true);
        emitLog(QStringLiteral("stream"), QStringLiteral("error"), QStringLiteral("Failed to read old segment"));
        emitEvent(PlayerEventKind::EndFile, QStringLiteral("stop"));
    }
    if (m_startsFiles) {
        emitEvent(PlayerEventKind::StartFile);
        emitEvent(PlayerEventKind::FileLoaded);
    }
}

void FakeMediaPlayer::emitDecoderProbeLines() { replayCapture(QStringLiteral("decode-auto-copy")); }

void FakeMediaPlayer::replayCapture(const QString &name)
{
    for (const LogMessage &message : capturedMpvMessages(name))
        Q_EMIT logMessage(message);
}

FakeMediaPlayer::~FakeMediaPlayer() = default;

void FakeMediaPlayer::failOn(const QString &name, AppError error) { m_failures.insert(name, std::move(error)); }

// The failure stays registered after it is thrown, so later calls with the same name fail too.
void FakeMediaPlayer::failIfScripted(const QString &name) const
{
    const auto it = m_failures.constFind(name);
    if (it != m_failures.constEnd())
        throw *it;
}

QStringList FakeMediaPlayer::callsStartingWith(const QString &prefix) const
{
    QStringList out;
    for (const QString &c : m_calls) {
        if (c.startsWith(prefix))
            out << c;
    }
    return out;
}

void FakeMediaPlayer::releaseReplies()
{
    m_hold = false;
    m_holdNames.clear();
    // The list is moved out before anything resumes, since a resumed coroutine can issue another
    // call and change m_held. Holding is switched off first, so such a call passes straight
    // through unless a hold is set again.
    auto held = std::move(m_held);
    m_held.clear();
    for (auto &p : held) {
        p->done = true;
        // The handle is cleared before resuming, so it cannot be resumed twice. It is null when
        // the call has not suspended.
        if (p->handle)
            std::exchange(p->handle, {}).resume();
    }
}

void FakeMediaPlayer::completeInitialization()
{
    m_initialized = true;
    auto waiters = std::move(m_initWaiters);
    m_initWaiters.clear();
    for (auto &p : waiters) {
        p->done = true;
        if (p->handle)
            std::exchange(p->handle, {}).resume();
    }
}

// Holds a call when everything is held or when its name is listed; otherwise it finishes without
// suspending.
QCoro::Task<void> FakeMediaPlayer::gate(QString name)
{
    if (!m_hold && !m_holdNames.contains(name))
        co_return;
    auto p = std::make_shared<Pending>();
    m_held.push_back(p);
    HoldAwaiter awaiter{p};
    co_await awaiter;
}

void FakeMediaPlayer::emitLog(const QString &prefix, const QString &level, const QString &text)
{
    Q_EMIT logMessage(LogMessage{prefix.trimmed(), level.trimmed(), text.trimmed()});
}

void FakeMediaPlayer::emitEvent(PlayerEventKind kind, const QString &endReason)
{
    PlayerEvent e;
    e.kind = kind;
    e.endReason = endReason;
    Q_EMIT playerEvent(e);
}

quint64 FakeMediaPlayer::runHook(const QString &name)
{
    // The id is taken before the signal, so a listener can call continueHook() with it while
    // runHook() is still running.
    const quint64 id = ++m_nextHookId;
    Q_EMIT hookRun(name, id);
    return id;
}

QCoro::Task<void> FakeMediaPlayer::waitInitialized()
{
    ensureAlive("waitInitialized");
    if (m_initialized)
        co_return;
    auto p = std::make_shared<Pending>();
    m_initWaiters.push_back(p);
    HoldAwaiter awaiter{p};
    co_await awaiter;
    // Checked again because dispose() also wakes the waiters.
    ensureAlive("waitInitialized");
}

QCoro::Task<void> FakeMediaPlayer::setProperty(QString name, QString value)
{
    ensureAlive("setProperty");
    // The first report of the volume precedes the answer to the first set.
    if (name == QLatin1String("volume"))
        reportDefaultVolume();
    // Recorded before the gate, so a test can see a call that is still held.
    m_calls << QString::fromUtf8("set ") + name + QLatin1Char('=') + value;
    co_await gate(name);
    ensureAlive("setProperty");
    failIfScripted(name);
}

QCoro::Task<void> FakeMediaPlayer::setPropertyList(QString name, QStringList values)
{
    ensureAlive("setPropertyList");
    m_calls << QString::fromUtf8("setList ") + name + QLatin1Char('=') + listText(values);
    co_await gate(name);
    ensureAlive("setPropertyList");
    failIfScripted(name);
}

QCoro::Task<QString> FakeMediaPlayer::getProperty(QString name)
{
    ensureAlive("getProperty");
    m_calls << QString::fromUtf8("get ") + name;
    co_await gate(name);
    ensureAlive("getProperty");
    failIfScripted(name);
    // Looked up after the gate, so a value changed while the call was held is the one returned. A
    // name without a value throws, as an unavailable property would.
    const auto it = m_values.constFind(name);
    if (it == m_values.constEnd())
        throw AppError(QString::fromUtf8("播放器操作失败"), QString::fromUtf8("get ") + name + QString::fromUtf8(": property unavailable"));
    co_return *it;
}

QCoro::Task<void> FakeMediaPlayer::command(QStringList args)
{
    ensureAlive("command");
    m_calls << QString::fromUtf8("command ") + args.join(QLatin1Char(' '));
    // The gate matches on the command word; value(0) yields an empty string for an empty list
    // instead of reading out of range.
    co_await gate(args.value(0));
    ensureAlive("command");
    if (!args.isEmpty())
        failIfScripted(args.first());
    // Queued, so the file events arrive from a later turn of the event loop, not from inside the
    // command call.
    if (!args.isEmpty() && args.first() == QLatin1String("loadfile"))
        QMetaObject::invokeMethod(this, [this] { afterLoad(); }, Qt::QueuedConnection);
}

void FakeMediaPlayer::observeProperty(const QString &name, PropertyFormat)
{
    ensureAlive("observeProperty");
    m_calls << QStringLiteral("observe ") + name;
    // Failures for observing are scripted under "observe " plus the name, apart from those for
    // getting or setting it. A failed call is recorded but not added to m_observed.
    failIfScripted(QStringLiteral("observe ") + name);
    m_observed << name;
}

void FakeMediaPlayer::addHook(const QString &name)
{
    ensureAlive("addHook");
    m_calls << QStringLiteral("hook ") + name;
}

void FakeMediaPlayer::continueHook(quint64 id)
{
    ensureAlive("continueHook");
    m_calls << QStringLiteral("continue %1").arg(id);
    m_continued << id;
}

// Skips the gate, so holding replies does not delay it; a scripted failure is thrown directly to
// the caller.
void FakeMediaPlayer::setPropertyNow(const QString &name, const QString &value)
{
    ensureAlive("setPropertyNow");
    m_calls << QStringLiteral("setNow ") + name + QLatin1Char('=') + value;
    failIfScripted(name);
}

void FakeMediaPlayer::setPropertyListNow(const QString &name, const QStringList &values)
{
    ensureAlive("setPropertyListNow");
    m_calls << QStringLiteral("setListNow ") + name + QLatin1Char('=') + listText(values);
    failIfScripted(name);
}

void FakeMediaPlayer::dispose()
{
    if (m_disposed)
        return;
    // Set before the waiters resume, so their repeated ensureAlive() check sees a disposed player.
    m_disposed = true;
    m_calls << QStringLiteral("dispose");
    // Waiting calls end with the disposed error.
    releaseReplies();
    // Initialization waiters sit in their own list, which releaseReplies() does not touch.
    completeInitialization();
    Q_EMIT disposed();
}

std::shared_ptr<MediaPlayer> FakeMediaPlayerFactory::create(const MediaPlayerOptions &options)
{
    // Fails one creation only: the error is copied and cleared before the throw, so the next call
    // succeeds.
    if (m_failNext) {
        AppError e = *m_failNext;
        m_failNext.reset();
        throw e;
    }
    auto p = std::make_shared<FakeMediaPlayer>(options);
    // Values are seeded before the player is handed out, so its first getProperty() can already
    // find them.
    for (auto it = m_newValues.cbegin(); it != m_newValues.cend(); ++it)
        p->setPropertyValue(it.key(), it.value());
    m_players << p;
    return p;
}

} // namespace tavik::test
