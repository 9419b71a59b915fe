#include "platform/NativeFullscreenChannel.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace tavik::platform {

namespace {

class WindowFullscreenChannel final : public NativeFullscreenChannel {
public:
    explicit WindowFullscreenChannel(QWindow *window) : m_window(window) {}

    void invokeMethod(const QString &method, const QVariant &argument, Reply reply) override
    {
        if (!m_window) {
            reply({ChannelReply::Outcome::PlatformError, {}, QStringLiteral("no window")});
            return;
        }
        if (method == QLatin1String("enterNativeFullscreen")) {
            m_window->showFullScreen();
            reply({});
        } else if (method == QLatin1String("exitNativeFullscreen")) {
            if (m_window->windowStates() & Qt::WindowFullScreen)
                m_window->showNormal();
            reply({});
        } else if (method == QLatin1String("isCoveringMonitor")) {
            const QScreen *screen = m_window->screen();
            const bool covers = screen && m_window->isVisible()
                && m_window->frameGeometry().contains(screen->geometry());
            reply({ChannelReply::Outcome::Value, covers, {}});
        } else if (method == QLatin1String("setCursorVisible")) {
            setCursorVisible(argument.toBool());
            reply({});
        } else {
            reply({ChannelReply::Outcome::MissingImplementation, {},
                   QStringLiteral("no implementation for method ") + method});
        }
    }

private:
    void setCursorVisible(bool visible)
    {
        if (visible == !m_cursorHidden)
            return;
        m_cursorHidden = !visible;
        if (m_cursorHidden)
            QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    }

    QPointer<QWindow> m_window;
    bool m_cursorHidden = false;
};

} // namespace

std::unique_ptr<NativeFullscreenChannel> makeWindowFullscreenChannel(QWindow *window)
{
    return std::make_unique<WindowFullscreenChannel>(window);
}

} // namespace tavik::platform
