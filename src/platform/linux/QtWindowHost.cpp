/*
 * Wraps one QQuickWindow that ensureInitialized creates; until then, calls that go through
 * window() throw. Qt's change signals become the host's own, and the last maximised and fullscreen
 * states are remembered so that only a real change is reported. An event filter on the window
 * holds back close requests and also ends the nested event loop in which show() waits for the
 * window to appear.
 */
#include "platform/linux/QtWindowHost.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <stdexcept>

namespace tavik::platform {

QtWindowHost::QtWindowHost(QObject *parent) : WindowHost(parent) {}

// The window is created without a parent, so no parent deletes it.
QtWindowHost::~QtWindowHost() { delete m_window.data(); }

QQuickWindow &QtWindowHost::window() const
{
    if (!m_window)
        throw std::runtime_error("window manager is not initialised");
    return *m_window;
}

void QtWindowHost::ensureInitialized()
{
    if (m_window)
        return;
    if (!QGuiApplication::instance())
        throw std::runtime_error("no application object");
    m_window = new QQuickWindow;
    m_window->installEventFilter(this);
    connect(m_window, &QWindow::activeChanged, this,
            [this] { emit focusChanged(m_window && m_window->isActive()); });
    connect(m_window, &QWindow::windowStateChanged, this, [this](Qt::WindowState s) {
        // This is the single state Qt reports: when it is minimised or fullscreen, the window
        // counts as not maximised.
        const bool maximized = s == Qt::WindowMaximized;
        if (maximized != m_wasMaximized) {
            m_wasMaximized = maximized;
            emit maximizedChanged(maximized);
        }
    });
    // Only a change of fullscreen is an event: going from windowed to
    // maximised or minimised is none.
    connect(m_window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility v) {
        const bool fullScreen = v == QWindow::FullScreen;
        if (fullScreen != m_wasFullScreen) {
            m_wasFullScreen = fullScreen;
            emit fullScreenChanged(fullScreen);
        }
    });
    // Width and height are signalled separately, so a resize that changes both raises resized
    // twice.
    connect(m_window, &QWindow::widthChanged, this, [this] { emit resized(m_window->size()); });
    connect(m_window, &QWindow::heightChanged, this, [this] { emit resized(m_window->size()); });
}

void QtWindowHost::waitUntilReadyToShow()
{
    // A Qt window can be shown as soon as it exists.
    window();
}

void QtWindowHost::setTitleBarHidden()
{
    window().setFlags(window().flags() | Qt::FramelessWindowHint | Qt::Window);
}

bool QtWindowHost::isFullScreen() const { return window().visibility() == QWindow::FullScreen; }
void QtWindowHost::setFullScreen(bool on)
{
    // Turning fullscreen off does nothing on a window that is not fullscreen, as showNormal would
    // undo a maximised state.
    if (on)
        window().showFullScreen();
    else if (isFullScreen())
        window().showNormal();
}
bool QtWindowHost::isMaximized() const { return window().windowStates() & Qt::WindowMaximized; }
void QtWindowHost::maximize() { window().showMaximized(); }
void QtWindowHost::unmaximize()
{
    if (isMaximized())
        window().showNormal();
}
bool QtWindowHost::isMinimized() const { return window().windowStates() & Qt::WindowMinimized; }
void QtWindowHost::minimize() { window().showMinimized(); }
void QtWindowHost::restore()
{
    // Only the minimised bit is cleared; a maximised bit beside it stays, which showNormal would
    // drop.
    window().setWindowStates(window().windowStates() & ~Qt::WindowMinimized);
}
bool QtWindowHost::isAlwaysOnTop() const { return window().flags() & Qt::WindowStaysOnTopHint; }
void QtWindowHost::setAlwaysOnTop(bool on)
{
    window().setFlag(Qt::WindowStaysOnTopHint, on);
}
void QtWindowHost::setSize(QSize logical) { window().resize(logical); }
QSize QtWindowHost::size() const { return window().size(); }
void QtWindowHost::center()
{
    QScreen *screen = window().screen() ? window().screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available area leaves out panels and may not start at 0: with 1920x1040 at (0, 40), a
    // window of 1280x720 goes to (320, 200).
    const QRect area = screen->availableGeometry();
    const QSize s = window().size();
    window().setPosition(area.x() + (area.width() - s.width()) / 2,
                         area.y() + (area.height() - s.height()) / 2);
}
void QtWindowHost::setMinimumSize(QSize logical) { window().setMinimumSize(logical); }
void QtWindowHost::setBackgroundColor(QColor color) { window().setColor(color); }
void QtWindowHost::setTitle(const QString &title) { window().setTitle(title); }
void QtWindowHost::show()
{
    if (isMinimized())
        restore();
    window().show();
    window().raise();
    waitUntilExposed();
}

// Runs a nested event loop, so timers, slots and input are handled before show() returns. A show()
// called from one of them finds m_exposeWait set and returns without a second wait.
void QtWindowHost::waitUntilExposed()
{
    // Showing is done when the window is on screen: its first frame (the
    // background) is drawn while the root view is still being built, not
    // after it. The wait is bounded for window systems that never expose.
    if (window().isExposed() || m_exposeWait)
        return;
    QEventLoop loop;
    m_exposeWait = &loop;
    // The loop is the timer's context, so a timer still pending when exposure ends the wait is
    // dropped with the loop.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    // The pointer refers to a local and must not outlive this call; the queued check in
    // eventFilter tests it for null.
    m_exposeWait = nullptr;
}
void QtWindowHost::hide() { window().hide(); }
void QtWindowHost::focus() { window().requestActivate(); }
void QtWindowHost::startDragging() { window().startSystemMove(); }
// Needs no window yet: the flag is read when a close event arrives.
void QtWindowHost::setPreventClose(bool on) { m_preventClose = on; }

bool QtWindowHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Expose && m_exposeWait) {
        // Ends the wait once the window has handled the exposure (and drawn).
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because the call is queued: the wait may have timed out by now,
                // and an expose event is also sent when a window stops being exposed.
                if (m_exposeWait && m_window && m_window->isExposed())
                    m_exposeWait->quit();
            },
            Qt::QueuedConnection);
    }
    if (watched == m_window && event->type() == QEvent::Close && m_preventClose) {
        // Ignoring the event tells its sender that the close was refused, and returning true keeps
        // the event from the window itself.
        event->ignore();
        emit closeRequested();
        return true;
    }
    return WindowHost::eventFilter(watched, event);
}

} // namespace tavik::platform
