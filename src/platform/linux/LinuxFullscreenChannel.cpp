/*
 * Answers every fullscreen call before invokeMethod returns, by acting on a QWindow directly.
 * Entering asks the window manager first and sets the geometry by hand only where the window still
 * does not cover its screen; exiting undoes both. The cursor is hidden through the application's
 * override cursors, which form a stack, so each push is matched by one pop.
 */
#include "platform/NativeFullscreenChannel.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <optional>
#include <utility>

namespace tavik::platform {

namespace {

class WindowFullscreenChannel final : public NativeFullscreenChannel {
public:
    explicit WindowFullscreenChannel(QWindow *window) : m_window(window) {}
    // A player that goes never leaves the cursor hidden.
    ~WindowFullscreenChannel() override { setCursorVisible(true); }

    void invokeMethod(const QString &method, const QVariant &argument, Reply reply) override
    {
        if (!m_window) {
            reply({ChannelReply::Outcome::PlatformError, {}, QStringLiteral("no window")});
            return;
        }
        if (method == QLatin1String("enterNativeFullscreen")) {
            enter();
            reply({});
        } else if (method == QLatin1String("exitNativeFullscreen")) {
            exit();
            reply({});
        } else if (method == QLatin1String("isCoveringMonitor")) {
            reply({ChannelReply::Outcome::Value, covers(), {}});
        } else if (method == QLatin1String("setCursorVisible")) {
            setCursorVisible(argument.toBool());
            reply({});
        } else {
            reply({ChannelReply::Outcome::MissingImplementation, {},
                   QStringLiteral("no implementation for method ") + method});
        }
    }

private:
    bool covers() const
    {
        const QScreen *screen = m_window->screen();
        return screen && m_window->isVisible() && m_window->frameGeometry().contains(screen->geometry());
    }

    // Fullscreen, and where no window manager made the window cover its
    // monitor (none runs, or it ignores the request), the screen's geometry.
    void enter()
    {
        m_window->showFullScreen();
        const QScreen *screen = m_window->screen();
        if (!screen || covers())
            return;
        // Only the first enter records a place: a second one before any exit would store the
        // screen-sized geometry as the one to return to.
        if (!m_windowedGeometry)
            m_windowedGeometry = m_window->geometry();
        m_window->setGeometry(screen->geometry());
    }

    void exit()
    {
        if (m_window->windowStates() & Qt::WindowFullScreen)
            m_window->showNormal();
        // The exchange empties the stored place, so a second exit moves nothing and the next enter
        // can record afresh.
        if (m_windowedGeometry)
            m_window->setGeometry(*std::exchange(m_windowedGeometry, std::nullopt));
    }

    void setCursorVisible(bool visible)
    {
        // A repeated value stops here. Two hides would push two blank cursors, and the single
        // restore on showing would leave one of them in force.
        if (visible == !m_cursorHidden)
            return;
        m_cursorHidden = !visible;
        if (m_cursorHidden)
            QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    }

    // Turns null when the window is destroyed elsewhere; invokeMethod then answers PlatformError
    // instead of touching it.
    QPointer<QWindow> m_window;
    // The window's place before this channel made it cover the screen.
    std::optional<QRect> m_windowedGeometry;
    bool m_cursorHidden = false;
};

} // namespace

std::unique_ptr<NativeFullscreenChannel> makeWindowFullscreenChannel(QWindow *window)
{
    return std::make_unique<WindowFullscreenChannel>(window);
}

} // namespace tavik::platform
