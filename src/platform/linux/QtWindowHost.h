#pragma once

#include "platform/WindowHost.h"

#include <QEventLoop>
#include <QPointer>
#include <QQuickWindow>

namespace tavik::platform {

// The window host over a frameless QQuickWindow.
class QtWindowHost final : public WindowHost {
    Q_OBJECT
public:
    explicit QtWindowHost(QObject *parent = nullptr);
    ~QtWindowHost() override;

    void ensureInitialized() override;
    void waitUntilReadyToShow() override;
    void setTitleBarHidden() override;
    bool isFullScreen() const override;
    void setFullScreen(bool on) override;
    bool isMaximized() const override;
    void maximize() override;
    void unmaximize() override;
    bool isMinimized() const override;
    void minimize() override;
    void restore() override;
    bool isAlwaysOnTop() const override;
    void setAlwaysOnTop(bool on) override;
    void setSize(QSize logical) override;
    QSize size() const override;
    void center() override;
    void setMinimumSize(QSize logical) override;
    void setBackgroundColor(QColor color) override;
    void setTitle(const QString &title) override;
    void show() override;
    void hide() override;
    void focus() override;
    void startDragging() override;
    void setPreventClose(bool on) override;
    QQuickWindow *quickWindow() const override { return m_window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QQuickWindow &window() const;

    // Returns once the window system has exposed the window (and the scene
    // graph has drawn its first frame for it), or after a bounded wait.
    void waitUntilExposed();

    QPointer<QQuickWindow> m_window;
    QEventLoop *m_exposeWait = nullptr;
    bool m_preventClose = false;
    bool m_wasMaximized = false;
    bool m_wasFullScreen = false;
};

} // namespace tavik::platform
