#pragma once

#include "MediaTypes.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

namespace tavik::media {

class MpvCore;
class PlayerStreams;

// What a player is created with.
struct MediaPlayerOptions {
    // Set on the handle before it is initialised.
    QList<QPair<QString, QString>> handleOptions;
    // The same, where a libmpv that does not know one goes on without it
    // (said once a run).
    QList<QPair<QString, QString>> optionalHandleOptions;
    // Set once it is initialised, before anything else uses it.
    QList<QPair<QString, QString>> properties;
    // Lowest level of the log messages wanted ("warn").
    QString logLevel;
    QList<QPair<QString, PropertyFormat>> observed;
    // Hooks added at creation ("on_load", "on_unload").
    QStringList hooks;
    bool operator==(const MediaPlayerOptions &) const = default;
};

// The media engine as the playback session sees it: libmpv's own operations
// (properties as text, observation, asynchronous commands, hooks, log
// messages and events) implemented by the real player or by a scripted fake,
// and on top of them, once for both, the operations the session uses (open
// with headers, play, pause, seek, volume, speed) and the twelve event streams.
//
// Names are those of the table in MpvNames.h; names that differ between
// libmpv releases are given in their current form and mapped by the player to
// the one its libmpv knows.
//
// Every operation fails with an AppError once the player is disposed.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    ~MediaPlayer() override;

    // --- libmpv's operations ---------------------------------------------
    // A player driven by libmpv (fakes may say either).
    virtual bool isNative() const = 0;
    virtual bool isDisposed() const = 0;
    // Completes once the player is initialised.
    virtual QCoro::Task<void> waitInitialized() = 0;
    virtual QCoro::Task<void> setProperty(QString name, QString value) = 0;
    // A list property set as a node list: no separator inside an item counts.
    virtual QCoro::Task<void> setPropertyList(QString name, QStringList values) = 0;
    virtual QCoro::Task<QString> getProperty(QString name) = 0;
    virtual QCoro::Task<void> command(QStringList args) = 0;
    // Changes arrive as propertyChanged(name, value).
    virtual void observeProperty(const QString &name, PropertyFormat format) = 0;
    virtual void addHook(const QString &name) = 0;
    virtual void continueHook(quint64 id) = 0;
    // Synchronous sets, for hook handlers: the core waits for them anyway.
    virtual void setPropertyNow(const QString &name, const QString &value) = 0;
    virtual void setPropertyListNow(const QString &name, const QStringList &values) = 0;
    // The core that video renderers attach to; none for fakes.
    virtual std::shared_ptr<MpvCore> nativeCore() const { return {}; }
    // Releases the player; the core goes once its renderers are gone.
    virtual void dispose() = 0;

    // --- what the session uses ---------------------------------------------
    // The playlist becomes `url`; its headers (and start position, in seconds)
    // reach libmpv in the "on_load" hook of that file and are cleared again in
    // "on_unload", so nothing of one open leaks into the next. Without `play`
    // the file opens paused.
    QCoro::Task<void> open(QString url, HttpHeaders headers, bool play,
                           std::optional<double> startSeconds = std::nullopt);
    // Unpauses, unless paused playback is held.
    QCoro::Task<void> play();
    QCoro::Task<void> pause();
    QCoro::Task<void> seek(double seconds);
    QCoro::Task<void> setVolume(double volume);
    // Publishes the rate before "speed" is set; 0 or less is refused.
    QCoro::Task<void> setSpeed(double speed);

    // While held, nothing unpauses the player: an open loads its file paused,
    // also one that was asked to play before the hold began and finishes
    // after it, and play() does nothing. Holding does not pause by itself
    // (the owner pauses), and letting go plays nothing.
    void holdPaused(bool held) { m_pauseHeld = held; }
    bool pauseHeld() const { return m_pauseHeld; }

    PlayerStreams &streams() const { return *m_streams; }

Q_SIGNALS:
    // `value` is invalid when the property is unavailable.
    void propertyChanged(const QString &name, const QVariant &value);
    void logMessage(const tavik::media::LogMessage &message);
    void hookRun(const QString &name, quint64 id);
    void playerEvent(const tavik::media::PlayerEvent &event);
    void disposed();

protected:
    explicit MediaPlayer(QObject *parent = nullptr);
    // Throws the disposed error for `operation`.
    void ensureAlive(const char *operation) const;

private:
    void onHook(const QString &name, quint64 id);

    struct LoadingItem {
        QStringList headerFields;
        std::optional<double> startSeconds;
    };
    LoadingItem m_item;
    bool m_pauseHeld = false;
    std::unique_ptr<PlayerStreams> m_streams;
};

// The error of an operation on a disposed player.
[[noreturn]] void throwPlayerDisposed(const char *operation);

} // namespace tavik::media
