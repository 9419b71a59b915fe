#pragma once

#include <QList>
#include <QOpenGLContext>
#include <QWindow>
#include <chrono>
#include <functional>
#include <mpv/client.h>
#include <mpv/render.h>
#include <optional>

// The smallest libmpv render client: one window, OpenGL on the main thread,
// libmpv's defaults. The yardstick for the program's surface.
class BareMpvClient : public QWindow {
public:
    BareMpvClient();
    ~BareMpvClient() override;

    // Creates the core and the render context (the OpenGL context once, for
    // the window's life); false when either fails.
    bool start();
    // Frees the render context and the core; start() may follow.
    void stop();
    void load(const QString &url, const QByteArray &referer);
    // With every header given as "Name: Value".
    void load(const QString &url, const QList<QByteArray> &headers);
    std::optional<std::chrono::steady_clock::time_point> firstFrameShown() const { return m_firstShown; }
    // Called once, right after the first frame was swapped to the screen.
    void setFirstFrameCallback(std::function<void()> fn) { m_onFirstFrame = std::move(fn); }

private:
    void render();
    void drain();

    QOpenGLContext m_gl;
    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_render = nullptr;
    std::optional<std::chrono::steady_clock::time_point> m_firstShown;
    std::function<void()> m_onFirstFrame;
};
