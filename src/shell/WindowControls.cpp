/*
 * Passes the title-bar actions of the QML views on to the window held by ShellServices. Each
 * action goes through withHost, which looks the window up anew, does nothing without one and logs
 * a failed call, so that no std::exception reaches QML.
 */
#include "WindowControls.h"

#include "ShellServices.h"
#include "platform/WindowHost.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <stdexcept>

namespace tavik {

namespace {
Q_LOGGING_CATEGORY(lcWindowControls, "tavik.shell.window", QtInfoMsg)

template <typename Call>
void withHost(const char *what, Call call)
{
    platform::WindowHost *window = WindowControls::host();
    if (!window)
        return;
    try {
        call(*window);
    } catch (const std::exception &e) {
        qCInfo(lcWindowControls) << what << "failed:" << e.what();
    }
}
} // namespace

WindowControls *WindowControls::instance()
{
    static WindowControls *controls = new WindowControls;
    return controls;
}

WindowControls *WindowControls::create(QQmlEngine *, QJSEngine *)
{
    WindowControls *controls = instance();
    QQmlEngine::setObjectOwnership(controls, QQmlEngine::CppOwnership);
    return controls;
}

// The window is held in a QPointer, which turns null when the window is destroyed; do not store
// the result.
platform::WindowHost *WindowControls::host() { return ShellServices::current().window; }

void WindowControls::startDrag()
{
    withHost("window drag", [](platform::WindowHost &window) {
        // Asked at the moment of the drag, since the fullscreen state can change between calls.
        if (!window.isFullScreen())
            window.startDragging();
    });
}

void WindowControls::toggleMaximized()
{
    withHost("window maximise", [](platform::WindowHost &window) {
        if (window.isMaximized())
            window.unmaximize();
        else
            window.maximize();
    });
}

void WindowControls::minimize()
{
    withHost("window minimise", [](platform::WindowHost &window) { window.minimize(); });
}

bool WindowControls::isMaximized() const
{
    // Stays false when there is no window or the query throws.
    bool maximized = false;
    withHost("window state", [&maximized](platform::WindowHost &window) { maximized = window.isMaximized(); });
    return maximized;
}

} // namespace tavik
