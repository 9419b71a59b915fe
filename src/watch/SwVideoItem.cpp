/*
 * Renders libmpv's frames in software on a detached thread and shows the newest one as a scene
 * graph texture. The item hands its pixel size to the thread, libmpv's update callback wakes it,
 * and each drawn image is stored under the lock before the relay asks for a repaint, where
 * updatePaintNode picks it up. Teardown does not wait: the item's destructor sets a stop flag, and
 * the thread, which keeps its own object alive, frees the context, then drops the core.
 */
#include "SwVideoItem.h"

#include "MpvCore.h"
#include "VideoRenderRelay.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavik {

// Owns the software render context: created, used and freed on its thread,
// which keeps the core until the context is gone. Once the item has let go,
// the core's last reference may be dropped on that thread, so from then
// until it is dropped a destroy counts as pending: a later wait for pending
// destroys, and the exit drain, see it.
class SwRenderThread : public std::enable_shared_from_this<SwRenderThread> {
public:
    SwRenderThread(std::shared_ptr<media::MpvCore> core, std::shared_ptr<VideoRenderRelay> relay)
        : m_core(std::move(core)), m_relay(std::move(relay))
    {
    }

    void start()
    {
        // The captured pointer keeps this object alive until run() returns, even after the item is
        // gone. It needs a shared_ptr owner already, so the constructor cannot start the thread.
        std::thread([self = shared_from_this()] { self->run(); }).detach();
    }

    void stop()
    {
        std::lock_guard g(m_lock);
        m_stop = true;
        // After m_done nothing would take the hold out again, so it would count as pending until
        // this object died.
        if (!m_done && !m_hold)
            m_hold = std::make_unique<media::MpvCore::PendingHold>();
        m_wake.notify_all();
    }

    void setTargetSize(QSize size)
    {
        std::lock_guard g(m_lock);
        if (size == m_size)
            return;
        m_size = size;
        m_redraw = true;
        m_wake.notify_all();
    }

    void wake()
    {
        std::lock_guard g(m_lock);
        m_pending = true;
        m_wake.notify_all();
    }

    QImage frame() const
    {
        std::lock_guard g(m_lock);
        return m_frame;
    }

private:
    // Runs on whatever thread libmpv picks, and libmpv forbids calling its API from here, so it
    // only flags work for the loop.
    static void onMpvUpdate(void *self) { static_cast<SwRenderThread *>(self)->wake(); }

    void run()
    {
        const auto &api = m_core->api();
        mpv_render_context *ctx = nullptr;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (api.render_context_create(&ctx, m_core->handle(), params) < 0) {
            letGoOfCore();
            return;
        }
        api.render_context_set_update_callback(ctx, &SwRenderThread::onMpvUpdate, this);
        m_relay->contextCreated();
        for (;;) {
            QSize size;
            bool redraw = false;
            {
                std::unique_lock g(m_lock);
                // Both flags are cleared before the lock is let go, so a wake or resize during a
                // render brings one more pass instead of being lost.
                m_wake.wait(g, [&] { return m_stop || m_pending || m_redraw; });
                if (m_stop)
                    break;
                m_pending = false;
                redraw = std::exchange(m_redraw, false);
                size = m_size;
            }
            const uint64_t flags = api.render_context_update(ctx);
            const bool newFrame = flags & MPV_RENDER_UPDATE_FRAME;
            // A resize redraws the current frame, but only once one has been drawn; other wakes
            // without a new frame draw nothing.
            if ((!newFrame && !(redraw && m_hadFrame)) || size.isEmpty())
                continue;
            QImage image(size, QImage::Format_RGB32); // "bgr0" in memory order
            int sw[2] = {size.width(), size.height()};
            size_t stride = static_cast<size_t>(image.bytesPerLine());
            char format[] = "bgr0";
            mpv_render_param render[] = {{MPV_RENDER_PARAM_SW_SIZE, sw},
                                         {MPV_RENDER_PARAM_SW_FORMAT, format},
                                         {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                         {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            if (api.render_context_render(ctx, render) < 0)
                continue;
            {
                std::lock_guard g(m_lock);
                m_frame = image;
            }
            m_relay->requestUpdate();
            if (newFrame) {
                m_hadFrame = true;
                m_relay->frameRendered();
            }
        }
        // Callback first, so libmpv cannot reach this object later; context next, since it has to
        // be freed before the core's handle is destroyed.
        api.render_context_set_update_callback(ctx, nullptr, nullptr);
        api.render_context_free(ctx);
        m_relay->contextFreed();
        letGoOfCore();
    }

    void letGoOfCore()
    {
        // Done outside the lock, so a stop() on the main thread does not wait for the core's
        // destruction.
        m_core.reset(); // may start the core's destruction, off the main thread
        std::unique_ptr<media::MpvCore::PendingHold> hold;
        {
            std::lock_guard g(m_lock);
            m_done = true;
            hold = std::move(m_hold);
        }
        // The hold goes after the core, so the count never reaches zero in between.
    }

    std::shared_ptr<media::MpvCore> m_core;
    std::shared_ptr<VideoRenderRelay> m_relay;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_done = false; // the core is let go
    std::unique_ptr<media::MpvCore::PendingHold> m_hold;
    bool m_pending = true;
    bool m_redraw = false;
    bool m_hadFrame = false; // render thread only
    QSize m_size;
    QImage m_frame;
};

// m_thread is declared before m_relay, so the thread's copy of the relay is made before the
// pointer is moved from.
SwVideoItem::SwVideoItem(std::shared_ptr<media::MpvCore> core, std::shared_ptr<VideoRenderRelay> relay, QQuickItem *parent)
    : QQuickItem(parent), m_thread(std::make_shared<SwRenderThread>(std::move(core), relay)), m_relay(std::move(relay))
{
    setFlag(ItemHasContents, true);
    connect(m_relay.get(), &VideoRenderRelay::updateRequested, this, &QQuickItem::update);
    m_thread->start();
}

SwVideoItem::~SwVideoItem() { m_thread->stop(); }

void SwVideoItem::updateTargetSize()
{
    // Sizes are in device pixels: 853.3 wide at a ratio of 1.5 gives 1280. At least 1 each way, so
    // the thread is never given an empty size.
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    m_thread->setTargetSize(QSize(qMax(1, qRound(width() * dpr)), qMax(1, qRound(height() * dpr))));
}

void SwVideoItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    updateTargetSize();
}

void SwVideoItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        updateTargetSize();
}

QSGNode *SwVideoItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const QImage image = m_thread->frame();
    if (image.isNull()) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGImageNode *>(old);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    // The cache key tells a new image from a repaint for other reasons, which keeps its texture; a
    // fresh node has none yet. The node owns its texture, so setting one frees the last.
    if (image.cacheKey() != m_shownKey || !node->texture()) {
        node->setTexture(window()->createTextureFromImage(image));
        m_shownKey = image.cacheKey();
    }
    node->setRect(boundingRect());
    return node;
}

} // namespace tavik
