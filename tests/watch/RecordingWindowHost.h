#pragma once

#include "platform/WindowHost.h"

#include <QStringList>
#include <stdexcept>

namespace tavik::test {

// A window manager that only remembers: its size, maximised, always-on-top
// and fullscreen flags, and every call as a line ("setSize 1145x760"). Its
// name differs from the shared FakeWindowHost's: two classes of one name
// linked into one test take each other's methods.
class RecordingWindowHost final : public platform::WindowHost {
public:
    QSize windowSize{1280, 760};
    bool maximized = false;
    bool alwaysOnTop = false;
    bool fullScreen = false;
    bool minimized = false;
    bool failing = false;
    QStringList calls;

    void ensureInitialized() override {}
    void waitUntilReadyToShow() override {}
    void setTitleBarHidden() override {}
    bool isFullScreen() const override { return fullScreen; }
    void setFullScreen(bool on) override { fullScreen = on; emit fullScreenChanged(on); }
    bool isMaximized() const override { check(); return maximized; }
    void maximize() override { calls << "maximize"; maximized = true; emit maximizedChanged(true); }
    void unmaximize() override { calls << "unmaximize"; maximized = false; emit maximizedChanged(false); }
    bool isMinimized() const override { return minimized; }
    void minimize() override { calls << "minimize"; minimized = true; }
    void restore() override { minimized = false; }
    bool isAlwaysOnTop() const override { return alwaysOnTop; }
    void setAlwaysOnTop(bool on) override { calls << QStringLiteral("setAlwaysOnTop %1").arg(on); alwaysOnTop = on; }
    void setSize(QSize logical) override
    {
        check();
        calls << QStringLiteral("setSize %1x%2").arg(logical.width()).arg(logical.height());
        windowSize = logical;
    }
    QSize size() const override { check(); return windowSize; }
    void center() override {}
    void setMinimumSize(QSize) override {}
    void setBackgroundColor(QColor) override {}
    void setTitle(const QString &) override {}
    void show() override {}
    void hide() override {}
    void focus() override {}
    void startDragging() override { calls << "startDragging"; }
    void setPreventClose(bool) override {}
    QQuickWindow *quickWindow() const override { return nullptr; }

private:
    void check() const
    {
        if (failing)
            throw std::runtime_error("window manager gone");
    }
};

} // namespace tavik::test
