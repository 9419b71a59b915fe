/*
 * Each call locks the weak pointer to the renderer state and forwards to it, so a handle never
 * keeps that state alive; the lock's shared pointer holds it just until the call returns.
 */
#include "danmaku/DanmakuRendererHandle.h"

#include "danmaku/DanmakuRendererState.h"

namespace tavik {

void DanmakuRendererHandle::addItem(const DanmakuContentItem &item) const
{
    if (auto s = m_state.lock())
        s->addDanmakuItem(item);
}

void DanmakuRendererHandle::updateOptions(const DanmakuRenderOptions &options) const
{
    if (auto s = m_state.lock())
        s->updateRenderOptions(options);
}

void DanmakuRendererHandle::pause() const
{
    if (auto s = m_state.lock())
        s->pauseDanmakuRenderer();
}

void DanmakuRendererHandle::resume() const
{
    if (auto s = m_state.lock())
        s->resumeDanmakuRenderer();
}

void DanmakuRendererHandle::clear() const
{
    if (auto s = m_state.lock())
        s->clearDanmakuRenderer();
}

bool DanmakuRendererHandle::isRunning() const
{
    auto s = m_state.lock();
    return s && s->isRunning();
}

double DanmakuRendererHandle::viewHeight() const
{
    auto s = m_state.lock();
    // With the state gone this reads 0, as it does before the first layout.
    return s ? s->viewHeight() : 0.0;
}

} // namespace tavik
