#pragma once

#include <QObject>
#include <memory>

namespace tavik {

// Carries a renderer's news from libmpv's and the render threads to the
// main thread. Shared by the item and its renderer; always deleted on the
// main thread.
class VideoRenderRelay : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<VideoRenderRelay> create();
    // The clock of `pictureDue`, on any thread.
    static qint64 steadyMicros();

    // Any thread.
    void requestUpdate();
    void contextCreated();
    void contextFreed();
    void frameRendered();
    // A new picture is kept waiting until its display time, this far ahead.
    void pictureDueIn(qint64 micros);

Q_SIGNALS:
    void updateRequested();
    void renderContextCreated();
    void renderContextFreed();
    void firstFrameRendered();
    // When it is due, in microseconds of the steady clock.
    void pictureDue(qint64 dueAtMicros);

private:
    VideoRenderRelay() = default;
    bool m_firstFrameSent = false; // main thread only
};

} // namespace tavik
