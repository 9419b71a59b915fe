/*
 * Draws the comments held by a renderer state as scene graph nodes of a Qt Quick item. The state
 * reports changes through callbacks that mark a layer dirty and ask for an update; updatePaintNode
 * then brings the image nodes of the dirty layers in line with their items. Items refer to pooled
 * node slots by index, and the slot of a removed item waits in a list until the next paint pass,
 * because scene graph nodes may be touched only there. Work postponed until after a frame runs
 * once the window reports that frame swapped.
 */
#include "danmaku/DanmakuRenderer.h"

#include "danmaku/DanmakuFrameTicker.h"
#include "time/Clock.h"

#include <QPainter>
#include <QQuickWindow>
#include <QScreen>
#include <QSGImageNode>
#include <QSGNode>
#include <cmath>

namespace tavik {

namespace {

// Halves away from zero, to whole device pixels.
double snap(double v, double ratio)
{
    // At ratio 1.5, 10.4 becomes 15.6 device pixels, rounds to 16 and comes back as about 10.67.
    return std::round(v * ratio) / ratio;
}

qint64 monotonicMicros()
{
    return Clock::instance().monotonic().count();
}

} // namespace

// The item's root node: the scroll layer below, the fixed layer above, and
// the unused nodes of the pool kept in a layer that is never drawn (so that
// they go with the scene).
struct DanmakuRenderer::SceneRoot : QSGNode {
    QSGOpacityNode *scroll = new QSGOpacityNode;
    QSGOpacityNode *fixed = new QSGOpacityNode;
    QSGOpacityNode *spare = new QSGOpacityNode;
    SceneRoot()
    {
        spare->setOpacity(0);
        appendChildNode(spare);
        appendChildNode(scroll);
        appendChildNode(fixed);
    }
};

DanmakuRenderer::DanmakuRenderer(QQuickItem *parent) : DanmakuRenderer(DanmakuRendererEnv{}, parent) {}

DanmakuRenderer::DanmakuRenderer(DanmakuRendererEnv env, QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setClip(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    m_slots.reserve(512);
    m_freeSlots.reserve(512);
    m_retiredSlots.reserve(512);
    m_frameCallbacks.reserve(8);
    m_runningCallbacks.reserve(8);
    init(std::move(env));
}

void DanmakuRenderer::init(DanmakuRendererEnv env)
{
    // Ticker, frame hook and stopwatch can be supplied by the caller and are filled in only when
    // unset; the three change callbacks below are always this item's own, since they drive its
    // dirty flags and slots.
    if (!env.makeTicker)
        env.makeTicker = makeDanmakuFrameTicker;
    if (!env.afterNextFrame)
        env.afterNextFrame = [this](std::function<void()> fn) { afterNextFrame(std::move(fn)); };
    if (!env.stopwatchMicros)
        env.stopwatchMicros = monotonicMicros;
    env.scrollLayerChanged = [this] {
        m_scrollDirty = true;
        update();
    };
    env.fixedLayerChanged = [this] {
        m_fixedDirty = true;
        update();
    };
    env.itemRemoved = [this](DanmakuItem &item) { itemRemoved(item); };
    m_state = std::make_shared<DanmakuRendererState>(std::move(env));
    m_state->initDanmakuRenderer(DanmakuRenderOptions{});
    m_handle = std::make_shared<DanmakuRendererHandle>(m_state);
}

DanmakuRenderer::~DanmakuRenderer()
{
    // Handles kept by the owner now do nothing.
    m_disposing = true;
    // Removals reported from here on find m_disposing set and return early, so they neither queue
    // slots nor request an update on an item being destroyed.
    m_state->disposeDanmakuRenderer();
}

void DanmakuRenderer::setOnCreated(std::function<void(std::shared_ptr<DanmakuRendererHandle>)> onCreated)
{
    m_onCreated = std::move(onCreated);
    // The handle exists since construction, so the callback runs at once, within this call.
    if (m_onCreated)
        m_onCreated(m_handle);
}

void DanmakuRenderer::setOptions(const DanmakuRenderOptions &options)
{
    // The comparison leaves out the hide switches and the millisecond fields, so a change in those
    // alone does not reach the state.
    if (!(options == m_state->options()))
        m_state->updateRenderOptions(options);
}

void DanmakuRenderer::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the layout; only a new size reaches the state.
    if (newGeometry.size() != oldGeometry.size())
        m_state->layout(newGeometry.width(), newGeometry.height());
}

void DanmakuRenderer::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // The connection to the former window goes first, otherwise its frames would keep running
        // the callbacks after a move to another window. Leaving a scene gives a null window and so
        // makes no new connection.
        QObject::disconnect(m_frameConnection);
        if (value.window) {
            // With a threaded render loop frameSwapped is emitted on the render thread; the queued
            // connection brings the callbacks back to the item's own thread.
            m_frameConnection = connect(value.window, &QQuickWindow::frameSwapped, this,
                                        &DanmakuRenderer::runFrameCallbacks, Qt::QueuedConnection);
            readPixelRatio();
        }
    } else if (change == ItemDevicePixelRatioHasChanged) {
        readPixelRatio();
    }
}

void DanmakuRenderer::readPixelRatio()
{
    QQuickWindow *w = window();
    if (!w)
        return;
    m_state->setPixelRatio(w->effectiveDevicePixelRatio());
    // Screens that report no rate are taken as 60 Hz, as the animation
    // driver takes them.
    const QScreen *screen = w->screen();
    const double rate = screen && screen->refreshRate() >= 1 ? screen->refreshRate() : 60.0;
    m_state->setDisplayFrameMillis(1000.0 / rate);
}

void DanmakuRenderer::afterNextFrame(std::function<void()> fn)
{
    m_frameCallbacks.push_back(std::move(fn));
    // A frame must come for the callbacks to run.
    update();
    if (QQuickWindow *w = window())
        w->update();
}

void DanmakuRenderer::runFrameCallbacks()
{
    if (m_frameCallbacks.empty())
        return;
    // Swapping first means that a callback which asks for another frame adds to the emptied list:
    // it runs after the next frame, and the vector being looped over does not change. Both vectors
    // keep their capacity.
    m_runningCallbacks.swap(m_frameCallbacks);
    for (auto &fn : m_runningCallbacks)
        fn();
    m_runningCallbacks.clear();
}

void DanmakuRenderer::itemRemoved(DanmakuItem &item)
{
    if (m_disposing)
        return;
    // The node cannot be detached here, outside the paint pass, so only its slot index is queued;
    // updatePaintNode parks the node and frees the slot.
    if (item.nodeSlot >= 0)
        m_retiredSlots.push_back(item.nodeSlot);
    item.nodeSlot = -1;
    m_scrollDirty = true;
    m_fixedDirty = true;
    update();
}

QRectF DanmakuRenderer::itemRect(const DanmakuItem &item, bool scroll) const
{
    const double ratio = m_state->pixelRatio();
    // Scrolling items keep their fractional x so that motion stays smooth, and expired ones get an
    // empty rectangle.
    if (scroll)
        return item.expired ? QRectF() : QRectF(item.xPos, snap(item.yPos, ratio), item.width, item.height);
    // Fixed items other than top ones measure yPos from the bottom edge: in a view 720 high, yPos
    // 10 and item height 30 give y = 680.
    const double y = item.content.type == DanmakuItemType::top ? item.yPos : height() - item.yPos - item.height;
    return QRectF(snap(item.xPos, ratio), snap(y, ratio), item.width, item.height);
}

void DanmakuRenderer::syncLayer(std::vector<DanmakuItem> &items, QSGOpacityNode *layer, bool scroll)
{
    QQuickWindow *w = window();
    for (DanmakuItem &item : items) {
        if (!item.hasPicture()) {
            // Its old picture must not show beside its text.
            if (item.nodeSlot >= 0) {
                Slot &old = m_slots[item.nodeSlot];
                if (old.attached) {
                    old.node->parent()->removeChildNode(old.node);
                    // Parked under the spare layer, the node stays in the tree, so it is deleted
                    // with the scene and can be reused through its freed slot.
                    static_cast<SceneRoot *>(layer->parent())->spare->appendChildNode(old.node);
                }
                old.attached = false;
                m_freeSlots.push_back(item.nodeSlot);
                item.nodeSlot = -1;
            }
            continue;
        }
        if (item.nodeSlot < 0) {
            if (m_freeSlots.empty()) {
                m_slots.push_back(Slot{});
                m_freeSlots.push_back(static_cast<int>(m_slots.size()) - 1);
            }
            item.nodeSlot = m_freeSlots.back();
            m_freeSlots.pop_back();
            Slot &fresh = m_slots[item.nodeSlot];
            // A reused node still holds its former item's texture; the cleared serial keeps a
            // leftover match from skipping the upload below.
            fresh.serial = 0;
            if (!fresh.node) {
                fresh.node = w->createImageNode();
                // The node frees its texture when it is replaced or the node is destroyed, so
                // nothing else has to track textures.
                fresh.node->setOwnsTexture(true);
            }
        }
        // Taken only now, because the push_back above may move the slots and leave an earlier
        // reference dangling.
        Slot &slot = m_slots[item.nodeSlot];
        // A texture is uploaded only when the item's picture has changed since this slot's last
        // upload; plain movement costs just the new rectangle at the end of the loop.
        if (slot.serial != item.pictureSerial && item.hasPicture()) {
            QSGTexture *texture = w->createTextureFromImage(
                item.picture, QQuickWindow::CreateTextureOptions(QQuickWindow::TextureCanUseAtlas | QQuickWindow::TextureHasAlphaChannel));
            slot.node->setTexture(texture);
            slot.node->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
            item.pictureSource = QRectF(QPointF(0, 0), QSizeF(item.picture.size()));
            slot.serial = item.pictureSerial;
            ++m_stats.texturesUploaded;
        }
        // Scroll pictures are sampled smoothly (they sit between pixels);
        // fixed ones are snapped to pixels and taken as they are.
        slot.node->setFiltering(scroll ? QSGTexture::Linear : QSGTexture::Nearest);
        if (!slot.attached || slot.scroll != scroll) {
            // A new node has no parent yet, while a reused one hangs under the spare layer; a node
            // must leave its parent before it is appended elsewhere.
            if (slot.node->parent())
                slot.node->parent()->removeChildNode(slot.node);
            layer->appendChildNode(slot.node);
            slot.attached = true;
            slot.scroll = scroll;
        }
        slot.node->setRect(itemRect(item, scroll));
    }
    syncTextLayer(items, layer, scroll);
}

// Items without a picture (dropped for a new font or pixel ratio, rebuilt a
// few at a time after frames; or one that could not be made) are drawn from
// their laid-out texts meanwhile, all of a layer into one picture over the
// part of the view they cover, on top of the layer's pictures.
void DanmakuRenderer::syncTextLayer(std::vector<DanmakuItem> &items, QSGOpacityNode *layer, bool scroll)
{
    // A reference to the member pointer, so creating or deleting the node below also updates
    // m_scrollText or m_fixedText.
    QSGImageNode *&node = scroll ? m_scrollText : m_fixedText;
    QRectF covered;
    for (const DanmakuItem &item : items) {
        if (!item.hasPicture() && item.fillText)
            covered |= itemRect(item, scroll);
    }
    // Clipping to the view bounds the picture's size, and parts scrolled outside are not painted.
    covered &= boundingRect();
    if (covered.isEmpty()) {
        // Once no visible item lacks a picture, the node goes together with its texture.
        if (node) {
            layer->removeChildNode(node);
            delete node;
            node = nullptr;
        }
        return;
    }
    const double ratio = m_state->pixelRatio();
    // Rounded outwards to whole device pixels, so no edge is cut off: at ratio 1.5 a left edge of
    // 10.3 is 15.45 and becomes 15. The node's rectangle is later derived from these same pixels,
    // which keeps one image pixel on one device pixel.
    const QRect pixels = QRectF(covered.topLeft() * ratio, covered.size() * ratio).toAlignedRect();
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is turned into a texture.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        // The scale is already in force, so the offset is given in logical units.
        painter.translate(-QPointF(pixels.topLeft()) / ratio);
        for (const DanmakuItem &item : items) {
            if (item.hasPicture() || !item.fillText)
                continue;
            const QRectF rect = itemRect(item, scroll);
            if (rect.isEmpty())
                continue;
            painter.save();
            painter.translate(rect.topLeft());
            paintItemText(painter, item, m_state->options().strokeWidth);
            painter.restore();
        }
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        layer->appendChildNode(node);
    }
    node->setTexture(window()->createTextureFromImage(image, QQuickWindow::TextureHasAlphaChannel));
    node->setRect(QRectF(QPointF(pixels.topLeft()) / ratio, QSizeF(pixels.size()) / ratio));
    ++m_stats.textLayerPaints;
}

QSGNode *DanmakuRenderer::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const qint64 startedAt = monotonicMicros();
    auto *root = static_cast<SceneRoot *>(old);
    if (!root) {
        // A new scene (the first, or after the window's scene graph was
        // released): the old nodes went with the old root.
        root = new SceneRoot;
        // These pointers and slots refer to nodes deleted with the old root, so they are dropped
        // without deleting anything.
        m_scrollText = m_fixedText = nullptr;
        m_slots.clear();
        m_freeSlots.clear();
        m_retiredSlots.clear();
        // Old indices would point into the emptied slot list; -1 makes the sync give each pictured
        // item a new slot.
        for (DanmakuItem &item : m_state->scrollItems())
            item.nodeSlot = -1;
        for (DanmakuItem &item : m_state->staticItems())
            item.nodeSlot = -1;
        m_scrollDirty = m_fixedDirty = true;
    }
    // Retired slots are freed before the layers are synced, so that new items can take them in
    // this same pass.
    for (int index : m_retiredSlots) {
        Slot &slot = m_slots[index];
        if (slot.attached) {
            slot.node->parent()->removeChildNode(slot.node);
            root->spare->appendChildNode(slot.node);
        }
        slot.attached = false;
        m_freeSlots.push_back(index);
    }
    m_retiredSlots.clear();
    const double opacity = m_state->options().opacity;
    if (m_scrollDirty) {
        // The opacity is applied only along with a sync, so a change of it shows once the layer is
        // marked dirty.
        m_scrollDirty = false;
        root->scroll->setOpacity(opacity);
        syncLayer(m_state->scrollItems(), root->scroll, true);
        ++m_stats.scrollUpdates;
    }
    if (m_fixedDirty) {
        m_fixedDirty = false;
        root->fixed->setOpacity(opacity);
        syncLayer(m_state->staticItems(), root->fixed, false);
        ++m_stats.fixedUpdates;
    }
    m_stats.lastNodeUpdateMicros = monotonicMicros() - startedAt;
    emit sceneUpdated();
    return root;
}

} // namespace tavik
