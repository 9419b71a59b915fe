/*
 * Collects when each frame of a Qt Quick window was synchronised and rendered, and passes the
 * finished timing to registered listeners. Four window signals write into one shared probe as they
 * fire; the last copies the probe and queues a call to report, which runs in this object's thread
 * and calls the listeners. The signal connections exist only while there is both a window and a
 * listener, so setWindow, addListener and removeListener each make or drop them as needed.
 */
#include "log/FrameTimingSource.h"

#include "time/Clock.h"

#include <QQuickWindow>
#include <memory>
#include <mutex>

namespace tavik {

FrameTimingSource &FrameTimingSource::instance()
{
    static FrameTimingSource source;
    return source;
}

void FrameTimingSource::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    // The old connections must go first: connectWindow does nothing while m_connections still
    // holds any.
    disconnectWindow();
    m_window = window;
    if (!m_listeners.empty())
        connectWindow();
}

int FrameTimingSource::addListener(Listener listener)
{
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    // Only the step from none to one connects; later listeners share the same connections.
    if (m_listeners.size() == 1)
        connectWindow();
    return id;
}

void FrameTimingSource::removeListener(int id)
{
    // An unknown id erases nothing, so it cannot trigger a disconnect.
    if (m_listeners.erase(id) && m_listeners.empty())
        disconnectWindow();
}

void FrameTimingSource::report(const FrameTiming &timing)
{
    // A listener may remove itself (or another) while it is called.
    std::vector<int> ids;
    ids.reserve(m_listeners.size());
    for (const auto &entry : m_listeners)
        ids.push_back(entry.first);
    // Ids rise with registration, so listeners run in the order they were added. One added during
    // this loop is not in ids and waits for the next frame.
    for (const int id : ids) {
        const auto it = m_listeners.find(id);
        if (it == m_listeners.end())
            continue;
        // The copy keeps the callable alive if the listener removes itself while it is running.
        const Listener listener = it->second;
        listener(timing);
    }
}

void FrameTimingSource::connectWindow()
{
    QQuickWindow *window = m_window;
    if (!window || !m_connections.isEmpty())
        return;
    // Timings are taken on the render thread and handed to the main thread.
    struct Probe {
        std::mutex mutex;
        FrameTiming current;
    };
    // The lambdas share ownership of the probe, so it lives as long as any connection that uses
    // it.
    auto probe = std::make_shared<Probe>();
    const auto micros = [] { return Clock::instance().monotonic().count(); };
    const auto mark = [probe, micros](qint64 FrameTiming::*field) {
        return [probe, micros, field] {
            std::lock_guard l(probe->mutex);
            probe->current.*field = micros();
        };
    };
    m_connections << connect(window, &QQuickWindow::beforeSynchronizing, window, mark(&FrameTiming::buildStart),
                             Qt::DirectConnection);
    m_connections << connect(window, &QQuickWindow::afterSynchronizing, window, mark(&FrameTiming::buildFinish),
                             Qt::DirectConnection);
    m_connections << connect(window, &QQuickWindow::beforeRendering, window, mark(&FrameTiming::rasterStart),
                             Qt::DirectConnection);
    QPointer<FrameTimingSource> self(this);
    m_connections << connect(
        window, &QQuickWindow::afterRendering, window,
        [probe, micros, self] {
            FrameTiming done;
            {
                // The copy is taken under the lock, but the call is posted after it is released.
                std::lock_guard l(probe->mutex);
                probe->current.rasterFinish = micros();
                done = probe->current;
            }
            QMetaObject::invokeMethod(
                self.data(),
                [self, done] {
                    if (self)
                        self->report(done);
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

void FrameTimingSource::disconnectWindow()
{
    // A report that is already queued still arrives after this; with no listeners left it calls
    // nobody.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}

} // namespace tavik
