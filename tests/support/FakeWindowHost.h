/*
 * Stands in for a window in tests by keeping its state in plain fields, with no real window behind
 * it. Full screen, maximizing and size go through setters that signal a change, while minimizing,
 * staying on top and visibility change silently. Calls with nothing to record do nothing.
 */
#pragma once

#include "platform/WindowHost.h"

#include <QColor>
#include <QSize>
#include <QString>

namespace tavik::test {

// A window manager that only keeps the window's state and counts the calls;
// its events fire as the real one's do.
class FakeWindowHost final : public platform::WindowHost {
    Q_OBJECT
public:
    using WindowHost::WindowHost;

    void ensureInitialized() override {}
    void waitUntilReadyToShow() override {}
    void setTitleBarHidden() override {}

    bool isFullScreen() const override { return m_fullScreen; }
    void setFullScreen(bool on) override;
    bool isMaximized() const override { return m_maximized; }
    // Shares one setter with unmaximize(), so a second maximize() in a row signals nothing.
    void maximize() override { setMaximized(true); }
    void unmaximize() override { setMaximized(false); }
    bool isMinimized() const override { return m_minimized; }
    void minimize() override;
    // Clears only the minimized flag; a maximized or full-screen host stays so.
    void restore() override { m_minimized = false; }
    bool isAlwaysOnTop() const override { return m_onTop; }
    void setAlwaysOnTop(bool on) override { m_onTop = on; }

    void setSize(QSize logical) override;
    QSize size() const override { return m_size; }
    void center() override {}
    void setMinimumSize(QSize) override {}
    void setBackgroundColor(QColor) override {}
    void setTitle(const QString &) override {}

    void show() override { m_visible = true; }
    void hide() override { m_visible = false; }
    void focus() override {}
    void startDragging() override { ++drags; }
    void setPreventClose(bool) override {}
    // Code under test must cope with null here.
    QQuickWindow *quickWindow() const override { return nullptr; }

    int drags = 0;
    int minimizeCalls = 0;

private:
    void setMaximized(bool on);

    bool m_fullScreen = false;
    bool m_maximized = false;
    bool m_minimized = false;
    bool m_onTop = false;
    bool m_visible = false;
    // A first setSize() of 1280 × 760 therefore emits no resized().
    QSize m_size{1280, 760};
};

} // namespace tavik::test
