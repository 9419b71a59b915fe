#pragma once

#include "MediaPlayer.h"
#include "MediaPlayerFactory.h"
#include "error/AppError.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

namespace tavik::test {

// A scripted MediaPlayer for engine tests. It records every call as one text
// line, answers reads from a table, fails the calls it is told to fail, can
// hold replies until the test releases them, and lets the test play libmpv's
// part: property changes, log messages, events and hooks.
//
// Call lines: "set <name>=<value>", "setList <name>=[a|b]", "setNow <name>=<value>",
// "setListNow <name>=[a|b]", "get <name>", "command <arg> <arg> ...",
// "observe <name>", "hook <name>", "continue <id>", "dispose".
class FakeMediaPlayer final : public media::MediaPlayer {
    Q_OBJECT
public:
    explicit FakeMediaPlayer(media::MediaPlayerOptions options = {});
    ~FakeMediaPlayer() override;

    // --- script ---
    void setNative(bool native) { m_native = native; }
    // The answer of getProperty(name); a missing one fails like libmpv does.
    void setPropertyValue(const QString &name, const QString &value) { m_values.insert(name, value); }
    // Every later call on `name` (a property, or a command's first word) fails.
    void failOn(const QString &name, AppError error = AppError(QStringLiteral("播放器操作失败"),
                                                                QStringLiteral("property unavailable")));
    void clearFailure(const QString &name) { m_failures.remove(name); }
    // While held, asynchronous calls wait until releaseReplies().
    void holdReplies(bool hold) { m_hold = hold; }
    // Holds only the calls on `name` (a property, or a command's first word)
    // until releaseReplies().
    void holdOn(const QString &name) { m_holdNames.insert(name); }
    void releaseReplies();
    int heldReplies() const { return static_cast<int>(m_held.size()); }
    // Makes waitInitialized() wait until completeInitialization().
    void holdInitialization() { m_initialized = false; }
    void completeInitialization();

    // --- rudeness, as libmpv's own ---
    // After each loadfile's reply the new file starts (on by default), as
    // libmpv does: queued, after what the old file still reports.
    void setStartsFiles(bool starts) { m_startsFiles = starts; }
    // After each loadfile's reply, before the new file starts, the file
    // being replaced reports once more: its last position, buffering, its end.
    void setReplaysOldFile(bool replays) { m_replaysOldFile = replays; }
    // A new player reports its own default volume (100) before the first
    // volume the session sets is answered (on by default).
    void setReportsDefaultVolume(bool reports) { m_defaultVolumePending = reports; }
    // libmpv's probe of the copy-back decoders on Linux (the capture of the
    // automatic copy mode), which it follows by software decoding.
    void emitDecoderProbeLines();
    // Every message of one of libmpv's captures (MpvCaptures.h), in order.
    void replayCapture(const QString &name);

    // --- libmpv's part ---
    void emitProperty(const QString &name, const QVariant &value) { Q_EMIT propertyChanged(name, value); }
    void emitLog(const QString &prefix, const QString &level, const QString &text);
    void emitEvent(media::PlayerEventKind kind, const QString &endReason = {});
    // Runs a hook as libmpv does; returns its id.
    quint64 runHook(const QString &name);

    // --- what happened ---
    const media::MediaPlayerOptions &options() const { return m_options; }
    const QStringList &calls() const { return m_calls; }
    QStringList callsStartingWith(const QString &prefix) const;
    void clearCalls() { m_calls.clear(); }
    QStringList observed() const { return m_observed; }
    QList<quint64> continuedHooks() const { return m_continued; }

    // --- MediaPlayer ---
    bool isNative() const override { return m_native; }
    bool isDisposed() const override { return m_disposed; }
    QCoro::Task<void> waitInitialized() override;
    QCoro::Task<void> setProperty(QString name, QString value) override;
    QCoro::Task<void> setPropertyList(QString name, QStringList values) override;
    QCoro::Task<QString> getProperty(QString name) override;
    QCoro::Task<void> command(QStringList args) override;
    void observeProperty(const QString &name, media::PropertyFormat format) override;
    void addHook(const QString &name) override;
    void continueHook(quint64 id) override;
    void setPropertyNow(const QString &name, const QString &value) override;
    void setPropertyListNow(const QString &name, const QStringList &values) override;
    void dispose() override;

private:
    struct Pending {
        std::coroutine_handle<> handle;
        bool done = false;
    };
    struct HoldAwaiter;
    QCoro::Task<void> gate(QString name);
    void failIfScripted(const QString &name) const;
    void reportDefaultVolume();
    void afterLoad();

    media::MediaPlayerOptions m_options;
    bool m_native = true;
    bool m_disposed = false;
    bool m_hold = false;
    bool m_initialized = true;
    bool m_startsFiles = true;
    bool m_replaysOldFile = false;
    bool m_defaultVolumePending = true;
    QVariant m_lastPosition;
    QHash<QString, QString> m_values;
    QSet<QString> m_holdNames;
    QHash<QString, AppError> m_failures;
    QStringList m_calls;
    QStringList m_observed;
    QList<quint64> m_continued;
    quint64 m_nextHookId = 0;
    std::deque<std::shared_ptr<Pending>> m_held;
    std::deque<std::shared_ptr<Pending>> m_initWaiters;
};

// Makes fakes and keeps them for the test to look at.
class FakeMediaPlayerFactory final : public media::MediaPlayerFactory {
public:
    std::shared_ptr<media::MediaPlayer> create(const media::MediaPlayerOptions &options) override;
    QList<std::shared_ptr<FakeMediaPlayer>> players() const { return m_players; }
    std::shared_ptr<FakeMediaPlayer> last() const { return m_players.isEmpty() ? nullptr : m_players.last(); }
    // The next create() throws this.
    void failNext(AppError error) { m_failNext = std::move(error); }
    // Every player made from now on answers getProperty(name) with `value`
    // (for a player the session creates itself in the middle of a step).
    void setPropertyValueOfNewPlayers(const QString &name, const QString &value) { m_newValues.insert(name, value); }

private:
    QList<std::shared_ptr<FakeMediaPlayer>> m_players;
    QHash<QString, QString> m_newValues;
    std::optional<AppError> m_failNext;
};

} // namespace tavik::test
