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

    // Any thread.
    void requestUpdate();
    void contextCreated();
    void contextFreed();
    void frameRendered();

Q_SIGNALS:
    void updateRequested();
    void renderContextCreated();
    void renderContextFreed();
    void firstFrameRendered();

private:
    VideoRenderRelay() = default;
    bool m_firstFrameSent = false; // main thread only
};

} // namespace tavik
