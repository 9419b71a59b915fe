/*
 * Drives one libmpv core from the player's Qt thread. Creation sets the handle options,
 * initialises the core, resolves versioned names, sets the start values and observes properties,
 * while the hooks go in on a thread beside it. After that libmpv's wake-up callback just queues a
 * drain, which turns events into signals and hands replies, matched by request id, to the
 * coroutines waiting for them. The set, get and command coroutines go through request(); the "Now"
 * methods call libmpv directly. dispose() detaches the callback, fails what still waits and drops
 * the player's share of the core.
 */
#include "MpvPlayer.h"

#include "MediaLog.h"
#include "MpvCore.h"
#include "MpvNames.h"
#include "MpvNode.h"
#include "log/AppLog.h"

#include <QCoro/QCoroFuture>
#include <QMetaObject>
#include <QPromise>
#include <functional>
#include <QPointer>
#include <QSet>
#include <mutex>
#include <thread>

namespace tavik::media {

// The meeting point of a request and its reply. It is shared by m_pending and the awaiter, so it
// outlives its removal from the map while the coroutine resumes.
struct MpvPlayer::Reply {
    bool done = false;
    int error = 0;
    QVariant value;
    std::coroutine_handle<> waiter;
};

class MpvPlayer::ReplyAwaiter {
public:
    explicit ReplyAwaiter(std::shared_ptr<Reply> r) : m_reply(std::move(r)) {}
    bool await_ready() const noexcept { return m_reply->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { m_reply->waiter = h; }
    // Returns a copy, so the result does not depend on the shared state once the coroutine goes
    // on.
    Reply await_resume() const { return *m_reply; }

private:
    std::shared_ptr<Reply> m_reply;
};

namespace {
// libmpv has this code too, for a handle not yet initialised; errorFor() tells the two apart by
// whether the core is still there.
constexpr int kDisposedError = MPV_ERROR_UNINITIALIZED;

mpv_format formatOf(PropertyFormat f)
{
    switch (f) {
    case PropertyFormat::String: return MPV_FORMAT_STRING;
    case PropertyFormat::Flag: return MPV_FORMAT_FLAG;
    case PropertyFormat::Int64: return MPV_FORMAT_INT64;
    case PropertyFormat::Double: return MPV_FORMAT_DOUBLE;
    case PropertyFormat::Node: return MPV_FORMAT_NODE;
    }
    return MPV_FORMAT_NODE;
}

QString endReasonText(mpv_end_file_reason r)
{
    switch (r) {
    case MPV_END_FILE_REASON_EOF: return QStringLiteral("eof");
    case MPV_END_FILE_REASON_STOP: return QStringLiteral("stop");
    case MPV_END_FILE_REASON_QUIT: return QStringLiteral("quit");
    case MPV_END_FILE_REASON_ERROR: return QStringLiteral("error");
    case MPV_END_FILE_REASON_REDIRECT: return QStringLiteral("redirect");
    }
    return QStringLiteral("unknown");
}

QString trimmed(const char *text) { return QString::fromUtf8(text ? text : "").trimmed(); }
} // namespace

MpvPlayer::MpvPlayer(std::shared_ptr<const MpvApi> api, mpv_handle *handle)
    : m_api(api), m_core(std::make_shared<MpvCore>(std::move(api), handle))
{
}

MpvPlayer::~MpvPlayer()
{
    // Without this libmpv could still call onWakeup() with a pointer to the destroyed player.
    if (m_core)
        dispose();
}

std::shared_ptr<MpvPlayer> MpvPlayer::create(std::shared_ptr<const MpvApi> api, const MediaPlayerOptions &options)
{
    mpv_handle *handle = api->create();
    if (!handle) {
        throw AppError(QStringLiteral("无法创建播放器"),
                       QStringLiteral("mpv_create failed (LC_NUMERIC must be \"C\")"));
    }
    // From here the handle has an owner: if initialize() throws, the player's destructor disposes
    // it and MpvCore ends the handle.
    std::shared_ptr<MpvPlayer> player(new MpvPlayer(std::move(api), handle));
    player->initialize(options);
    return player;
}

AppError MpvPlayer::errorFor(const QString &what, int code) const
{
    if (code == kDisposedError && !m_core)
        return AppError(QStringLiteral("播放器已释放"), what);
    return AppError(QStringLiteral("播放器操作失败"), what + QStringLiteral(": ") + api().errorText(code));
}

// Null once dispose() has moved the core out.
mpv_handle *MpvPlayer::handle() const { return m_core ? m_core->handle() : nullptr; }

namespace {
// A value this libmpv does not know is rejected by every player made; one
// line a run says it, not one at every title opened.
bool firstRejectionThisRun(const QString &name)
{
    // The set is shared by all players of the process, hence the lock.
    static std::mutex guard;
    static QSet<QString> said;
    const std::lock_guard lock(guard);
    if (said.contains(name))
        return false;
    said.insert(name);
    return true;
}
} // namespace

void MpvPlayer::initialize(const MediaPlayerOptions &options)
{
    mpv_handle *h = handle();
    // These are required: the first one rejected ends creation with an exception, whereas optional
    // options and start values are at most logged.
    for (const auto &[name, value] : options.handleOptions) {
        const int rc = api().set_option_string(h, name.toUtf8().constData(), value.toUtf8().constData());
        if (rc < 0)
            throw errorFor(QStringLiteral("option ") + name, rc);
    }
    for (const auto &[name, value] : options.optionalHandleOptions) {
        const int rc = api().set_option_string(h, name.toUtf8().constData(), value.toUtf8().constData());
        if (rc < 0 && firstRejectionThisRun(name))
            qCWarning(lcMedia) << "creation option rejected (said once a run):" << name << api().errorText(rc);
    }
    if (const int rc = api().initialize(h); rc < 0)
        throw errorFor(QStringLiteral("initialize"), rc);
    // Must come after initialisation, since libmpv answers property reads from then on, and before
    // the loops below, which translate their names through the map it fills.
    resolveVersionedNames();
    for (const auto &[name, value] : options.properties) {
        const int rc = api().set_property_string(h, libmpvName(name).toUtf8().constData(), value.toUtf8().constData());
        if (rc < 0 && firstRejectionThisRun(name))
            qCWarning(lcMedia) << "creation value rejected (said once a run):" << name << api().errorText(rc);
    }
    if (!options.logLevel.isEmpty())
        api().request_log_messages(h, options.logLevel.toUtf8().constData());
    for (const auto &[name, format] : options.observed)
        observeProperty(name, format);
    // Set after the observations, so events from them may have come with no callback to tell of
    // them; the call by hand below covers those.
    api().set_wakeup_callback(h, &MpvPlayer::onWakeup, this);
    // Events may already be waiting (the first value of every observed property).
    onWakeup(this);
    addHooksAside(options.hooks);
}

void MpvPlayer::addHooksAside(const QStringList &hooks)
{
    // Adding a hook waits for the core's lock, which the core holds while it
    // reads the first values of what was just observed (the audio device
    // list asks every audio system: tens of milliseconds). Added from a
    // thread of their own, so that the main thread goes on (and the window
    // makes the video output meanwhile); every load waits for them.
    std::vector<std::pair<QByteArray, quint64>> named;
    // Ids are drawn here so that the thread needs nothing from the player, which may be gone by
    // then.
    for (const QString &hook : hooks)
        named.emplace_back(hook.toUtf8(), nextId());
    auto added = std::make_shared<QPromise<int>>();
    m_hooksAdded = added->future();
    added->start();
    // With no hooks the future is finished at once, so a load has nothing to wait for.
    if (named.empty()) {
        added->addResult(0);
        added->finish();
        return;
    }
    // The player may be gone before the hooks are in; this thread then drops
    // the core's last reference, and until it has, the core is a destroy
    // still pending.
    auto hold = std::make_unique<MpvCore::PendingHold>();
    // Captures the api and the core, not the player, and so keeps the handle valid through
    // hook_add even if the player is disposed meanwhile.
    std::thread([api = m_api, core = m_core, named = std::move(named), added, hold = std::move(hold)]() mutable {
        int rc = 0;
        for (const auto &[name, id] : named) {
            // The first failure stops the loop and leaves the later hooks out; its code travels
            // through the future to waitHooksAdded(), which throws it.
            rc = api->hook_add(core->handle(), id, name.constData(), 0);
            if (rc < 0)
                break;
        }
        added->addResult(rc);
        added->finish();
        // The core goes before the hold. If this is the last reference, the pending count goes
        // from 1 (the hold) to 2 as ~MpvCore adds its own. In the other order it would touch 0 in
        // between, and the exit drain could stop waiting with the core still alive.
        core.reset();
        hold.reset();
    }).detach();
}

QCoro::Task<void> MpvPlayer::waitHooksAdded()
{
    QFuture<int> added = m_hooksAdded;
    const int rc = co_await added;
    if (rc < 0)
        throw errorFor(QStringLiteral("hook"), rc);
}

// Asks for "option-info/<candidate>/name", which has a value just for options this libmpv knows,
// and takes the first hit. Where "display-fps-override" gives null and "override-display-fps"
// gives a text, the map sends the first name to the second.
void MpvPlayer::resolveVersionedNames()
{
    static std::once_flag logged;
    QStringList resolvedText;
    for (const auto &entry : mpv::versionedNames()) {
        QString chosen;
        for (const QString &candidate : entry.candidates) {
            const QByteArray probe = QStringLiteral("option-info/%1/name").arg(candidate).toUtf8();
            if (char *found = api().get_property_string(handle(), probe.constData())) {
                // The text was allocated by libmpv and has to go back through its own free.
                api().free(found);
                chosen = candidate;
                break;
            }
        }
        if (chosen.isEmpty())
            chosen = entry.name; // neither exists: sets fail with libmpv's own error
        m_libmpvNames.insert(entry.name, chosen);
        resolvedText << entry.name + QStringLiteral("=") + chosen;
    }
    std::call_once(logged, [&] {
        writeAppLog(QStringLiteral("media engine: libmpv property names ") + resolvedText.join(QLatin1Char(' ')));
    });
}

// Names without an entry come back as they are.
QString MpvPlayer::libmpvName(const QString &name) const { return m_libmpvNames.value(name, name); }

// Runs on whichever thread libmpv calls it from, where calling back into libmpv is not allowed, so
// it does no more than post a drain to the player's thread.
void MpvPlayer::onWakeup(void *self)
{
    auto *player = static_cast<MpvPlayer *>(self);
    // Folds a burst of wake-ups into one: the first sets the flag and queues a drain, and the rest
    // return here until the drain clears it.
    if (player->m_drainQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(player, &MpvPlayer::drainEvents, Qt::QueuedConnection);
}

std::shared_ptr<MpvPlayer::Reply> MpvPlayer::track(quint64 id)
{
    auto reply = std::make_shared<Reply>();
    m_pending.emplace(id, reply);
    return reply;
}

void MpvPlayer::finishReply(quint64 id, int error, QVariant value)
{
    const auto it = m_pending.find(id);
    // An id nobody waits for is ignored.
    if (it == m_pending.end())
        return;
    auto reply = it->second;
    // Taken out of the map before the coroutine resumes, because that coroutine may send its next
    // request and change m_pending.
    m_pending.erase(it);
    reply->done = true;
    reply->error = error;
    reply->value = std::move(value);
    // The handle is cleared before it is resumed, so the same coroutine cannot be resumed twice.
    if (reply->waiter)
        std::exchange(reply->waiter, {}).resume();
}

void MpvPlayer::drainEvents()
{
    // Cleared before the events are read. A wake-up during the loop then queues another drain;
    // cleared after it, one that came between the last read and the clearing would be lost.
    m_drainQueued = false;
    // Handlers may dispose the player or drop the last reference to it.
    const auto self = shared_from_this();
    // Checked again for each event, since the handler of the last one may have disposed the
    // player.
    while (m_core) {
        // A timeout of 0 returns at once. The event and its data stay valid just until the next
        // wait_event on this handle.
        mpv_event *ev = api().wait_event(handle(), 0);
        if (!ev || ev->event_id == MPV_EVENT_NONE)
            break;
        // Copy what is needed first: a handler may run a nested event loop
        // that drains again and invalidates `ev`.
        switch (ev->event_id) {
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto *p = static_cast<mpv_event_property *>(ev->data);
            // Gives back the name the caller observed: a property watched under an older spelling
            // is still reported under the current one.
            const QString name = m_observedNames.value(ev->reply_userdata, QString::fromUtf8(p->name));
            const QVariant value = variantFromData(p->format, p->data);
            Q_EMIT propertyChanged(name, value);
            break;
        }
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *m = static_cast<mpv_event_log_message *>(ev->data);
            const LogMessage msg{trimmed(m->prefix), trimmed(m->level), trimmed(m->text)};
            Q_EMIT logMessage(msg);
            break;
        }
        case MPV_EVENT_HOOK: {
            const auto *hook = static_cast<mpv_event_hook *>(ev->data);
            const QString name = QString::fromUtf8(hook->name);
            // The id of this one run, which continueHook() needs; it is not the id the hook was
            // added with.
            const quint64 id = hook->id;
            Q_EMIT hookRun(name, id);
            break;
        }
        case MPV_EVENT_COMMAND_REPLY:
        case MPV_EVENT_SET_PROPERTY_REPLY:
            finishReply(ev->reply_userdata, ev->error, {});
            break;
        case MPV_EVENT_GET_PROPERTY_REPLY: {
            const auto *p = static_cast<mpv_event_property *>(ev->data);
            // A failed read has no usable data, so the value stays invalid and the error goes
            // along with it.
            QVariant value = ev->error >= 0 && p ? variantFromData(p->format, p->data) : QVariant();
            finishReply(ev->reply_userdata, ev->error, std::move(value));
            break;
        }
        case MPV_EVENT_START_FILE:
            Q_EMIT playerEvent({PlayerEventKind::StartFile});
            break;
        case MPV_EVENT_FILE_LOADED:
            Q_EMIT playerEvent({PlayerEventKind::FileLoaded});
            break;
        case MPV_EVENT_END_FILE: {
            const auto *e = static_cast<mpv_event_end_file *>(ev->data);
            PlayerEvent out{PlayerEventKind::EndFile, endReasonText(e->reason)};
            // The error field has a meaning for this reason alone.
            if (e->reason == MPV_END_FILE_REASON_ERROR) {
                out.errorCode = e->error;
                out.errorText = api().errorText(e->error);
            }
            Q_EMIT playerEvent(out);
            break;
        }
        case MPV_EVENT_PLAYBACK_RESTART:
            Q_EMIT playerEvent({PlayerEventKind::PlaybackRestart});
            break;
        case MPV_EVENT_IDLE:
            Q_EMIT playerEvent({PlayerEventKind::Idle});
            break;
        case MPV_EVENT_VIDEO_RECONFIG:
            Q_EMIT playerEvent({PlayerEventKind::VideoReconfig});
            break;
        case MPV_EVENT_AUDIO_RECONFIG:
            Q_EMIT playerEvent({PlayerEventKind::AudioReconfig});
            break;
        case MPV_EVENT_SEEK:
            Q_EMIT playerEvent({PlayerEventKind::Seek});
            break;
        case MPV_EVENT_SHUTDOWN:
            Q_EMIT playerEvent({PlayerEventKind::Shutdown});
            break;
        default:
            break;
        }
    }
}

QCoro::Task<void> MpvPlayer::waitInitialized()
{
    ensureAlive("waitInitialized");
    // Creation initialises before the player is handed out; only its hooks
    // may still be on their way.
    auto hooks = waitHooksAdded();
    co_await hooks;
}

// Sends under a fresh id and sleeps until finishReply() or dispose() wakes it. send is called
// before the first suspension, so it may refer to the caller's locals. A refusal by libmpv on
// sending and an error in the reply both end in the same kind of exception.
QCoro::Task<QVariant> MpvPlayer::request(QString what, std::function<int(quint64)> send)
{
    const quint64 id = nextId();
    const int rc = send(id);
    if (rc < 0)
        throw errorFor(what, rc);
    // Replies are handled on this thread, so none can have come in yet.
    ReplyAwaiter awaiter(track(id));
    const Reply r = co_await awaiter;
    if (r.error < 0)
        throw errorFor(what, r.error);
    co_return r.value;
}

// Each operation builds its values before the co_await: GCC 12 mishandles some
// temporaries inside one.
QCoro::Task<void> MpvPlayer::setProperty(QString name, QString value)
{
    ensureAlive("setProperty");
    const QByteArray n = libmpvName(name).toUtf8();
    const QByteArray v = value.toUtf8();
    const QString what = QString::fromUtf8("set ") + name;
    std::function<int(quint64)> send = [&](quint64 id) {
        const char *data = v.constData();
        // For MPV_FORMAT_STRING libmpv takes the address of a char pointer, hence &data.
        return api().set_property_async(handle(), id, n.constData(), MPV_FORMAT_STRING, &data);
    };
    auto requestTask = request(what, send);
    co_await requestTask;
}

QCoro::Task<void> MpvPlayer::setPropertyList(QString name, QStringList values)
{
    ensureAlive("setPropertyList");
    const QByteArray n = libmpvName(name).toUtf8();
    const QString what = QString::fromUtf8("set ") + name;
    std::function<int(quint64)> send = [&](quint64 id) {
        NodeStringList list(values); // copied by libmpv before the call returns
        return api().set_property_async(handle(), id, n.constData(), MPV_FORMAT_NODE, list.node());
    };
    auto requestTask = request(what, send);
    co_await requestTask;
}

QCoro::Task<QString> MpvPlayer::getProperty(QString name)
{
    ensureAlive("getProperty");
    const QByteArray n = libmpvName(name).toUtf8();
    const QString what = QString::fromUtf8("get ") + name;
    std::function<int(quint64)> send = [&](quint64 id) {
        return api().get_property_async(handle(), id, n.constData(), MPV_FORMAT_STRING);
    };
    auto requestTask = request(what, send);
    const QVariant value = co_await requestTask;
    // A reply whose value is not a text, or is missing, is converted by QVariant, which gives an
    // empty string for an invalid one.
    co_return value.toString();
}

QCoro::Task<void> MpvPlayer::command(QStringList args)
{
    ensureAlive("command");
    // Only the command's name goes into errors: its arguments can hold addresses.
    QString what = QString::fromUtf8("command");
    if (!args.isEmpty())
        what += QLatin1Char(' ') + args.first();
    // A file loaded before its hooks are in place would go without its headers.
    if (!args.isEmpty() && args.first() == mpv::loadfile) {
        auto hooks = waitHooksAdded();
        co_await hooks;
        // Checked a second time because the player may have been disposed during the wait for the
        // hooks.
        ensureAlive("command");
    }
    std::function<int(quint64)> send = [&](quint64 id) {
        std::vector<QByteArray> bytes;
        bytes.reserve(args.size());
        std::vector<const char *> argv;
        for (const QString &a : args) {
            bytes.push_back(a.toUtf8());
            argv.push_back(bytes.back().constData());
        }
        // libmpv finds the end of the arguments by this null.
        argv.push_back(nullptr);
        return api().command_async(handle(), id, argv.data());
    };
    auto requestTask = request(what, send);
    co_await requestTask;
}

void MpvPlayer::observeProperty(const QString &name, PropertyFormat format)
{
    ensureAlive("observeProperty");
    const quint64 id = nextId();
    // Entered under the id before the call and removed again if libmpv refuses, so the map holds
    // no names that are not observed.
    m_observedNames.insert(id, name);
    const int rc = api().observe_property(handle(), id, libmpvName(name).toUtf8().constData(), formatOf(format));
    if (rc < 0) {
        m_observedNames.remove(id);
        throw errorFor(QStringLiteral("observe ") + name, rc);
    }
}

void MpvPlayer::addHook(const QString &name)
{
    ensureAlive("addHook");
    // Runs on the caller's thread and so waits for the core's lock itself, unlike the hooks given
    // at creation.
    if (const int rc = api().hook_add(handle(), nextId(), name.toUtf8().constData(), 0); rc < 0)
        throw errorFor(QStringLiteral("hook ") + name, rc);
}

void MpvPlayer::continueHook(quint64 id)
{
    ensureAlive("continueHook");
    if (const int rc = api().hook_continue(handle(), id); rc < 0)
        throw errorFor(QStringLiteral("continue hook"), rc);
}

// Waits for libmpv to apply the value and throws on refusal, so it is done on return;
// setProperty() leaves the thread free instead.
void MpvPlayer::setPropertyNow(const QString &name, const QString &value)
{
    ensureAlive("setPropertyNow");
    const int rc = api().set_property_string(handle(), libmpvName(name).toUtf8().constData(), value.toUtf8().constData());
    if (rc < 0)
        throw errorFor(QStringLiteral("set ") + name, rc);
}

void MpvPlayer::setPropertyListNow(const QString &name, const QStringList &values)
{
    ensureAlive("setPropertyListNow");
    // Has to live until set_property returns, which reads the node straight from it.
    NodeStringList list(values);
    const int rc = api().set_property(handle(), libmpvName(name).toUtf8().constData(), MPV_FORMAT_NODE, list.node());
    if (rc < 0)
        throw errorFor(QStringLiteral("set ") + name, rc);
}

void MpvPlayer::dispose()
{
    if (!m_core)
        return;
    // After this returns no wake-up runs; queued drains die with the object
    // or find no core.
    api().set_wakeup_callback(handle(), nullptr, nullptr);
    // Moved out before a waiter or a slot runs, so that they find handle() null and a second
    // dispose() returns at once.
    auto core = std::move(m_core);
    // The loop walks a local map because a resumed coroutine may reach m_pending.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto &[id, reply] : pending) {
        reply->done = true;
        // With m_core already gone, errorFor() turns this code into the "player released" error in
        // each request that wakes.
        reply->error = kDisposedError;
        if (reply->waiter)
            std::exchange(reply->waiter, {}).resume();
    }
    Q_EMIT disposed();
    // The core itself goes when its renderers have freed their contexts.
    core.reset();
}

} // namespace tavik::media
