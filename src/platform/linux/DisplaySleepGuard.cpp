#include "platform/DisplaySleepGuard.h"

#include "platform/linux/ScreenSaverWakeLock.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <optional>

namespace tavik::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// The call runs on the main thread: a screensaver that does not answer
// quickly counts as a refusal rather than a frozen window.
constexpr int kCallTimeoutMs = 1000;

class ScreenSaverInhibitor final : public DisplayWakeLock {
public:
    explicit ScreenSaverInhibitor(QDBusConnection bus) : m_bus(std::move(bus)) {}

    ~ScreenSaverInhibitor() override
    {
        if (m_cookie)
            request(false);
    }

    bool request(bool keepAwake) override
    {
        if (keepAwake == m_cookie.has_value())
            return true;
        if (!m_bus.isConnected())
            return false;
        if (keepAwake) {
            QString app = QCoreApplication::applicationName();
            if (app.isEmpty())
                app = QStringLiteral("tavik");
            const QDBusMessage reply = call(QStringLiteral("Inhibit"),
                                            {app, QStringLiteral("正在播放视频")});
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return false;
            bool ok = false;
            const uint cookie = reply.arguments().constFirst().toUInt(&ok);
            if (!ok)
                return false;
            m_cookie = cookie;
            return true;
        }
        const QDBusMessage reply = call(QStringLiteral("UnInhibit"), {*m_cookie});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return false;
        m_cookie.reset();
        return true;
    }

private:
    QDBusMessage call(const QString &method, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
        message.setArguments(arguments);
        return m_bus.call(message, QDBus::Block, kCallTimeoutMs);
    }

    QDBusConnection m_bus;
    std::optional<uint> m_cookie;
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
