/*
 * Stands in for the desktop window and tray, so start-up can run without a display. Requests are
 * written to `calls` as short lines of text with their arguments, and a test compares the whole
 * list to check both order and values. Failures come as exceptions thrown from inside a recorded
 * call. The tray fake also keeps the listener it is given, through which a test plays tray events.
 */
#pragma once

#include "platform/TrayHost.h"
#include "platform/WindowHost.h"

#include <QStringList>
#include <stdexcept>

namespace tavik::test {

// Records what start-up asks of the window; a step may be told to fail.
class FakeWindowHost final : public platform::WindowHost {
public:
    QStringList calls;
    // Compared with the whole recorded line, arguments included: "preventClose on" fails the
    // switching on and lets "preventClose off" pass.
    QString failOn;
    bool minimized = false;

    void step(const QString &name)
    {
        // Written before the throw, so a failing step is still the last entry.
        calls << name;
        if (name == failOn)
            throw std::runtime_error(("window step failed: " + name).toStdString());
    }
    void ensureInitialized() override { step("ensureInitialized"); }
    void waitUntilReadyToShow() override { step("waitUntilReadyToShow"); }
    void setTitleBarHidden() override { step("setTitleBarHidden"); }
    bool isFullScreen() const override { return false; }
    void setFullScreen(bool) override { step("setFullScreen"); }
    bool isMaximized() const override { return false; }
    void maximize() override { step("maximize"); }
    void unmaximize() override { step("unmaximize"); }
    bool isMinimized() const override { return minimized; }
    void minimize() override { minimized = true; }
    void restore() override
    {
        // Cleared before the step, so even a failing restore leaves the window not minimised.
        minimized = false;
        step("restore");
    }
    bool isAlwaysOnTop() const override { return false; }
    void setAlwaysOnTop(bool) override {}
    void setSize(QSize s) override { step(QStringLiteral("setSize %1x%2").arg(s.width()).arg(s.height())); }
    QSize size() const override { return {1280, 760}; }
    void center() override { step("center"); }
    void setMinimumSize(QSize s) override
    {
        step(QStringLiteral("setMinimumSize %1x%2").arg(s.width()).arg(s.height()));
    }
    // HexArgb puts the alpha first: opaque 212426 reads "#ff212426".
    void setBackgroundColor(QColor c) override { step("setBackgroundColor " + c.name(QColor::HexArgb)); }
    void setTitle(const QString &t) override { step("setTitle " + t); }
    void show() override { step("show"); }
    void hide() override { step("hide"); }
    void focus() override { step("focus"); }
    void startDragging() override {}
    void setPreventClose(bool on) override { step(on ? "preventClose on" : "preventClose off"); }
    QQuickWindow *quickWindow() const override { return nullptr; }
};

class FakeTrayHost final : public platform::TrayHost {
public:
    QStringList calls;
    bool fail = false;
    platform::TrayListenerFn listener;

    void setIcon(const QString &path) override
    {
        // Keeps the last four parts of the path, so the folder the program runs from does not
        // enter the comparison.
        calls << "setIcon " + path.section('/', -4);
        if (fail)
            throw std::runtime_error("no tray here");
    }
    void setToolTip(const QString &t) override { calls << "setToolTip " + t; }
    std::vector<int> setContextMenu(const std::vector<platform::TrayMenuItem> &items) override
    {
        calls << QStringLiteral("setContextMenu %1").arg(items.size());
        std::vector<int> numbers;
        // Numbers follow the item order from 100, separators included: three items get 100, 101
        // and 102.
        for (size_t i = 0; i < items.size(); ++i)
            numbers.push_back(int(100 + i));
        return numbers;
    }
    void popUpContextMenu() override { calls << "popUpContextMenu"; }
    void addListener(platform::TrayListenerFn l) override
    {
        calls << "addListener";
        listener = std::move(l);
    }
    void removeListener() override
    {
        calls << "removeListener";
        listener = nullptr;
    }
    void destroy() override { calls << "destroy"; }
};

} // namespace tavik::test
