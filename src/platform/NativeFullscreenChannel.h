#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QWindow;

namespace tavik::platform {

// The host's answer to one call of the native fullscreen channel.
struct ChannelReply {
    enum class Outcome { Value, MissingImplementation, PlatformError };
    Outcome outcome = Outcome::Value;
    // The result (only "isCoveringMonitor" gives one: a bool, or none).
    QVariant value;
    // What the host said about a missing implementation or its failure.
    QString message;
};

// The host's native fullscreen channel "tavik/fullscreen": a method name and
// one argument, answered through `reply`, which a host that hangs never
// calls. Methods: "enterNativeFullscreen", "exitNativeFullscreen",
// "isCoveringMonitor" (bool) and "setCursorVisible" (bool argument).
class NativeFullscreenChannel {
public:
    static constexpr const char *kName = "tavik/fullscreen";
    using Reply = std::function<void(ChannelReply)>;

    virtual ~NativeFullscreenChannel() = default;
    virtual void invokeMethod(const QString &method, const QVariant &argument, Reply reply) = 0;
};

// On Linux the window manager is the host: the window's own fullscreen state,
// coverage from the screen's geometry, and the application's cursor.
std::unique_ptr<NativeFullscreenChannel> makeWindowFullscreenChannel(QWindow *window);

} // namespace tavik::platform
