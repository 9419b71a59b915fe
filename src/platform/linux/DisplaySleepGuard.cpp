#include "platform/DisplaySleepGuard.h"

#include "platform/linux/ScreenSaverWakeLock.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <deque>
#include <optional>

namespace tavik::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// A screensaver that does not answer within this counts as a refusal.
constexpr int kCallTimeoutMs = 1000;

QDBusMessage methodCall(const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    return message;
}

// Asks one call at a time: an UnInhibit needs the cookie of the Inhibit
// before it. The state outlives the lock while a call is on its way, so that
// a cookie that arrives after the lock went is handed back at once.
struct InhibitorState {
    explicit InhibitorState(QDBusConnection b) : bus(std::move(b)) {}

    QDBusConnection bus;
    std::optional<uint> cookie;
    bool calling = false;
    bool orphaned = false;
    std::deque<std::pair<bool, DisplayWakeLock::Done>> waiting;
};

void answer(const DisplayWakeLock::Done &done, bool ok)
{
    if (done)
        done(ok);
}

void releaseLeftCookie(InhibitorState &s)
{
    if (s.cookie && s.bus.isConnected())
        s.bus.send(methodCall(QStringLiteral("UnInhibit"), {*s.cookie}));
    s.cookie.reset();
}

void askNext(const std::shared_ptr<InhibitorState> &state)
{
    InhibitorState &s = *state;
    while (!s.calling && !s.waiting.empty()) {
        // Plain locals, not a structured binding: clang before 16 cannot
        // capture a binding in the reply's lambda.
        const bool keepAwake = s.waiting.front().first;
        DisplayWakeLock::Done done = std::move(s.waiting.front().second);
        s.waiting.pop_front();
        if (keepAwake == s.cookie.has_value()) {
            answer(done, true);
            continue;
        }
        if (!s.bus.isConnected()) {
            answer(done, false);
            continue;
        }
        QDBusMessage message;
        if (keepAwake) {
            QString app = QCoreApplication::applicationName();
            if (app.isEmpty())
                app = QStringLiteral("tavik");
            message = methodCall(QStringLiteral("Inhibit"), {app, QStringLiteral("正在播放视频")});
        } else {
            message = methodCall(QStringLiteral("UnInhibit"), {*s.cookie});
        }
        s.calling = true;
        auto *watcher = new QDBusPendingCallWatcher(s.bus.asyncCall(message, kCallTimeoutMs));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [state, keepAwake, done = std::move(done)](QDBusPendingCallWatcher *call) {
                             call->deleteLater();
                             InhibitorState &st = *state;
                             st.calling = false;
                             bool ok = !call->isError();
                             if (ok && keepAwake) {
                                 const QDBusPendingReply<uint> reply = *call;
                                 ok = reply.isValid();
                                 if (ok)
                                     st.cookie = reply.value();
                             } else if (ok) {
                                 st.cookie.reset();
                             }
                             if (st.orphaned) {
                                 releaseLeftCookie(st);
                                 return;
                             }
                             answer(done, ok);
                             askNext(state);
                         });
        return;
    }
}

class ScreenSaverInhibitor final : public DisplayWakeLock {
public:
    explicit ScreenSaverInhibitor(QDBusConnection bus) : m_state(std::make_shared<InhibitorState>(std::move(bus))) {}

    ~ScreenSaverInhibitor() override
    {
        m_state->orphaned = true;
        m_state->waiting.clear();
        // With a call on its way, its answer hands the cookie back.
        if (!m_state->calling)
            releaseLeftCookie(*m_state);
    }

    void request(bool keepAwake, Done done) override
    {
        m_state->waiting.emplace_back(keepAwake, std::move(done));
        askNext(m_state);
    }

private:
    std::shared_ptr<InhibitorState> m_state;
};

} // namespace

std::unique_ptr<DisplayWakeLock> screenSaverWakeLock(const QDBusConnection &bus)
{
    return std::make_unique<ScreenSaverInhibitor>(bus);
}

std::unique_ptr<DisplayWakeLock> systemDisplayWakeLock()
{
    return screenSaverWakeLock(QDBusConnection::sessionBus());
}

} // namespace tavik::platform
