/*
 * Carries the page's window buttons to the window host and keeps their shown state in step with
 * it. Calls go through withWindow, which finds the host afresh through the controller and turns a
 * missing host or a standard exception into false. State is read when the QML object is complete,
 * and again on a later change of controller. After a toggle the button states store what the host
 * reports, not what was asked for.
 */
#include "WatchWindowButtons.h"

#include "WatchPageController.h"
#include "log/DebugLine.h"
#include "platform/WindowHost.h"

#include <QLoggingCategory>
#include <exception>

namespace tavik {

namespace {
Q_LOGGING_CATEGORY(lcWatchWindow, "tavik.watch.window", QtWarningMsg)

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

WatchWindowActions::WatchWindowActions(QObject *parent) : QObject(parent) {}

void WatchWindowActions::setController(WatchPageController *controller)
{
    if (controller == m_controller)
        return;
    m_controller = controller;
    emit controllerChanged();
    // Before completion the controller is just stored; componentComplete then does the first read,
    // so set-up does not read twice.
    if (m_complete)
        readWindowState();
}

void WatchWindowActions::componentComplete()
{
    m_complete = true;
    readWindowState();
}

platform::WindowHost *WatchWindowActions::window() const
{
    return m_controller ? m_controller->windowHost() : nullptr;
}

template <typename Call>
bool WatchWindowActions::withWindow(const char *what, Call call)
{
    platform::WindowHost *host = window();
    if (!host)
        return false;
    // These calls are made from QML and signal handlers, which an exception must not pass through,
    // so it ends here as a debug line and false.
    try {
        call(*host);
        return true;
    } catch (const std::exception &e) {
        qCDebug(lcWatchWindow) << what << "failed:" << e.what();
        return false;
    }
}

void WatchWindowActions::minimize()
{
    withWindow("minimise", [](platform::WindowHost &w) { w.minimize(); });
}

void WatchWindowActions::startDrag()
{
    withWindow("drag", [](platform::WindowHost &w) {
        if (!w.isFullScreen())
            w.startDragging();
    });
}

void WatchWindowActions::toggleMaximized() { flipMaximized(); }

bool WatchWindowActions::flipMaximized()
{
    return withWindow("maximise", [](platform::WindowHost &w) {
        if (w.isMaximized())
            w.unmaximize();
        else
            w.maximize();
    });
}

std::optional<bool> WatchWindowActions::windowMaximized()
{
    bool maximized = false;
    if (withWindow("maximised state", [&maximized](platform::WindowHost &w) { maximized = w.isMaximized(); }))
        return maximized;
    return std::nullopt;
}

// --- pin on top ---

void PinOnTopButtonState::readWindowState()
{
    bool onTop = false;
    if (withWindow("always-on-top state", [&onTop](platform::WindowHost &w) { onTop = w.isAlwaysOnTop(); }))
        setPinned(onTop);
}

void PinOnTopButtonState::togglePinOnTop()
{
    bool onTop = false;
    const bool ok = withWindow("always on top", [this, &onTop](platform::WindowHost &w) {
        // The wish is the opposite of the stored state; the host is asked again at once, as it may
        // not have followed.
        w.setAlwaysOnTop(!m_pinned);
        onTop = w.isAlwaysOnTop();
    });
    if (!ok)
        return;
    writeDebugLine(QStringLiteral("WINDOW_ALWAYS_ON_TOP active=") + boolText(onTop));
    setPinned(onTop);
}

void PinOnTopButtonState::setPinned(bool pinned)
{
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    emit pinnedChanged();
}

// --- maximise ---

MaximizeButtonState::~MaximizeButtonState()
{
    // Without this the host's signals would stay connected until the QObject base is destroyed,
    // after this class's members are gone.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
}

void MaximizeButtonState::listen()
{
    // A new controller may bring another host, so the old connections go first; else two hosts
    // would drive the state, or one host would do so twice.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    platform::WindowHost *host = window();
    if (!host)
        return;
    m_connections.append(connect(host, &platform::WindowHost::maximizedChanged, this, &MaximizeButtonState::setMaximized));
    m_connections.append(connect(host, &platform::WindowHost::resized, this, &MaximizeButtonState::readMaximized));
}

void MaximizeButtonState::readWindowState()
{
    listen();
    readMaximized();
}

void MaximizeButtonState::readMaximized()
{
    // No answer keeps the last known state rather than showing the window as restored.
    if (const std::optional<bool> maximized = windowMaximized())
        setMaximized(*maximized);
}

void MaximizeButtonState::toggleMaximize()
{
    if (!flipMaximized())
        return;
    readMaximized();
    writeDebugLine(QStringLiteral("WINDOW_MAXIMIZE active=") + boolText(windowMaximized().value_or(m_maximized)));
}

void MaximizeButtonState::setMaximized(bool maximized)
{
    // One maximise can arrive here through the host's signal, a resize and the read after a
    // toggle; this check keeps that to one notification.
    if (maximized == m_maximized)
        return;
    m_maximized = maximized;
    emit maximizedChanged();
}

} // namespace tavik
