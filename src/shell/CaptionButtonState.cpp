/*
 * Keeps a window button's kind and, for the maximize kind only, mirrors the window's maximised
 * state. Listening starts once the component is complete and the kind is Maximize, whichever comes
 * last, and stops when the kind changes or the object dies. Window signals, explicit refreshes and
 * clicks all end in setMaximized(), which filters out repeats before notifying the views.
 */
#include "CaptionButtonState.h"

#include "ShellServices.h"
#include "WindowControls.h"
#include "platform/WindowHost.h"
#include "log/DebugLine.h"

namespace tavik {

CaptionButtonState::CaptionButtonState(QObject *parent) : QObject(parent) {}

CaptionButtonState::~CaptionButtonState() { stopListening(); }

QString CaptionButtonState::kindText(Kind kind)
{
    switch (kind) {
    case Minimize:
        return QStringLiteral("_WindowDotKind.minimize");
    case Maximize:
        return QStringLiteral("_WindowDotKind.maximize");
    case Close:
        return QStringLiteral("_WindowDotKind.close");
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return QString();
}

void CaptionButtonState::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    const bool wasMaximize = m_kind == Maximize;
    m_kind = kind;
    emit kindChanged();
    // Before completion the kind is just stored; componentComplete() then starts listening for the
    // final one, so a kind set during creation does not connect twice.
    if (!m_complete)
        return;
    if (wasMaximize)
        stopListening();
    if (m_kind == Maximize)
        listen();
}

void CaptionButtonState::componentComplete()
{
    m_complete = true;
    if (m_kind == Maximize)
        listen();
}

void CaptionButtonState::listen()
{
    // Dropping the old connections first keeps a repeated call from delivering each window signal
    // twice.
    stopListening();
    if (platform::WindowHost *window = WindowControls::host()) {
        m_connections.append(connect(window, &platform::WindowHost::maximizedChanged, this,
                                     &CaptionButtonState::setMaximized));
        // A restore from the task bar or the window manager's own controls
        // changes the size too: read the state again then.
        m_connections.append(connect(window, &platform::WindowHost::resized, this,
                                     &CaptionButtonState::refreshCaptionMaximizeState));
    }
    // The signals report later changes only, so the present state is read once here. This also
    // runs when there is no host to connect to.
    refreshCaptionMaximizeState();
}

void CaptionButtonState::stopListening()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void CaptionButtonState::refreshCaptionMaximizeState()
{
    setMaximized(WindowControls::instance()->isMaximized());
}

void CaptionButtonState::setMaximized(bool maximized)
{
    // One maximise can arrive both as maximizedChanged and as resized; the second finds the value
    // already stored and emits nothing.
    if (m_maximized == maximized)
        return;
    m_maximized = maximized;
    emit maximizedChanged();
}

void CaptionButtonState::activate(QQuickItem *context)
{
    switch (m_kind) {
    case Close:
        if (const auto &closeFlow = ShellServices::current().runCloseFlow)
            closeFlow(context);
        return;
    case Maximize:
        WindowControls::instance()->toggleMaximized();
        // Read back at once so that the debug line below prints the state after the toggle, not
        // the one before the click.
        refreshCaptionMaximizeState();
        writeDebugLine(QStringLiteral("HOME_WINDOW_MAXIMIZE active=")
                       + (m_maximized ? QStringLiteral("true") : QStringLiteral("false")));
        return;
    case Minimize:
        WindowControls::instance()->minimize();
        return;
    }
}

} // namespace tavik
