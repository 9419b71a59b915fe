#pragma once

#include "log/FrameStats.h"

#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <map>

class QQuickWindow;

namespace tavik {

// The toolkit's frame timings of the program's window, handed out on the main
// thread to whoever listens (the frame statistics, the player's performance
// guard). The window is measured only while someone listens: synchronisation
// is the build phase, rendering the raster phase, both on the render thread.
class FrameTimingSource : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(const FrameTiming &)>;

    static FrameTimingSource &instance();

    // The window whose frames are measured (none: nothing is reported).
    void setWindow(QQuickWindow *window);
    // Returns the listener's id (never 0).
    int addListener(Listener listener);
    void removeListener(int id);
    int listenerCount() const { return int(m_listeners.size()); }
    // One finished frame, to every listener (tests report frames by hand).
    void report(const FrameTiming &timing);

private:
    void connectWindow();
    void disconnectWindow();

    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_connections;
    std::map<int, Listener> m_listeners;
    int m_nextId = 1;
};

} // namespace tavik
