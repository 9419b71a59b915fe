#pragma once

#include "MediaPlayer.h"
#include "MpvApi.h"
#include "error/AppError.h"

#include <QFuture>
#include <QHash>
#include <atomic>
#include <functional>
#include <coroutine>
#include <memory>
#include <unordered_map>

namespace tavik::media {

class MpvCore;

// The player over libmpv. Lives on the main thread: libmpv's wake-up callback
// only queues a drain, and events, log messages and replies are handled here.
class MpvPlayer final : public MediaPlayer, public std::enable_shared_from_this<MpvPlayer> {
    Q_OBJECT
public:
    // Creates and initialises the core with `options`; throws AppError.
    static std::shared_ptr<MpvPlayer> create(std::shared_ptr<const MpvApi> api, const MediaPlayerOptions &options);
    ~MpvPlayer() override;

    bool isNative() const override { return true; }
    bool isDisposed() const override { return !m_core; }
    QCoro::Task<void> waitInitialized() override;
    QCoro::Task<void> setProperty(QString name, QString value) override;
    QCoro::Task<void> setPropertyList(QString name, QStringList values) override;
    QCoro::Task<QString> getProperty(QString name) override;
    QCoro::Task<void> command(QStringList args) override;
    void observeProperty(const QString &name, PropertyFormat format) override;
    void addHook(const QString &name) override;
    void continueHook(quint64 id) override;
    void setPropertyNow(const QString &name, const QString &value) override;
    void setPropertyListNow(const QString &name, const QStringList &values) override;
    std::shared_ptr<MpvCore> nativeCore() const override { return m_core; }
    void dispose() override;

    // The libmpv name used for a property (after the release differences).
    QString libmpvName(const QString &name) const;

    struct Reply;
    class ReplyAwaiter;

private:
    MpvPlayer(std::shared_ptr<const MpvApi> api, mpv_handle *handle);
    void initialize(const MediaPlayerOptions &options);
    void resolveVersionedNames();
    void addHooksAside(const QStringList &hooks);
    QCoro::Task<void> waitHooksAdded();
    static void onWakeup(void *self);
    void drainEvents();
    quint64 nextId() { return ++m_lastId; }
    std::shared_ptr<Reply> track(quint64 id);
    // Sends one asynchronous request (`send` makes the libmpv call with the
    // request's id) and waits for its reply.
    QCoro::Task<QVariant> request(QString what, std::function<int(quint64)> send);
    void finishReply(quint64 id, int error, QVariant value);
    mpv_handle *handle() const;
    const MpvApi &api() const { return *m_api; }
    AppError errorFor(const QString &what, int code) const;

    std::shared_ptr<const MpvApi> m_api;
    std::shared_ptr<MpvCore> m_core;
    std::atomic<bool> m_drainQueued{false};
    quint64 m_lastId = 0;
    std::unordered_map<quint64, std::shared_ptr<Reply>> m_pending;
    QHash<quint64, QString> m_observedNames;
    QHash<QString, QString> m_libmpvNames;
    // The result of adding the creation's hooks (libmpv's code, 0 on success).
    QFuture<int> m_hooksAdded;
};

} // namespace tavik::media
