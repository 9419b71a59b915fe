#pragma once

#include "danmaku/DanmakuContentItem.h"
#include "danmaku/DanmakuRenderOptions.h"

#include <memory>

namespace tavik {

class DanmakuRendererState;

// What the renderer's owner holds: the seven operations bound to one
// renderer. Once the view is gone, adding, pausing, resuming and clearing do
// nothing; new options are still taken but nothing is drawn any more.
class DanmakuRendererHandle {
public:
    explicit DanmakuRendererHandle(std::weak_ptr<DanmakuRendererState> state) : m_state(std::move(state)) {}

    void addItem(const DanmakuContentItem &item) const;
    void updateOptions(const DanmakuRenderOptions &options) const;
    void pause() const;
    void resume() const;
    void clear() const;
    // True from creation until the first pause (also while idle without items).
    bool isRunning() const;
    // Of the last layout, logical pixels; 0 before the first one.
    double viewHeight() const;

private:
    std::weak_ptr<DanmakuRendererState> m_state;
};

} // namespace tavik
