#include "danmaku/DanmakuRendererState.h"

#include "danmaku/DanmakuLanes.h"

#include <algorithm>

namespace tavik {

namespace {
// Finished items are removed in batches: the purge runs on the tick whose
// count before it was 11, so on every 12th tick.
constexpr int kLastTickBeforePurge = 10;
// Items a lane-less view can hold before the lists first grow.
constexpr size_t kReservedItems = 512;
} // namespace

DanmakuRendererState::DanmakuRendererState(DanmakuRendererEnv env) : m_env(std::move(env))
{
    if (!m_env.measurer)
        m_env.measurer = DanmakuTextMeasurer::system();
    m_scroll.reserve(kReservedItems);
    m_static.value().reserve(kReservedItems / 4);
}

DanmakuRendererState::~DanmakuRendererState()
{
    disposeDanmakuRenderer();
}

void DanmakuRendererState::initDanmakuRenderer(const DanmakuRenderOptions &options)
{
    m_options = options;
    m_lineHeight = measureLineHeight(m_options);
    if (m_env.makeTicker)
        m_ticker = m_env.makeTicker([this](std::chrono::microseconds t) { onRendererTick(t); });
}

void DanmakuRendererState::layout(double width, double height)
{
    m_viewWidth = width;
    if (height != m_viewHeight) {
        m_viewHeight = height;
        computeLanes();
    }
    // Fixed items are centred on the width.
    notifyStatic();
}

void DanmakuRendererState::setPixelRatio(double ratio)
{
    if (ratio == m_pixelRatio || !(ratio > 0))
        return;
    m_pixelRatio = ratio;
    if (!m_gone)
        rebuildForPixelRatio();
}

void DanmakuRendererState::setDisplayFrameMillis(double ms)
{
    if (ms > 0)
        m_displayFrameMs = ms;
}

void DanmakuRendererState::computeLanes()
{
    m_laneTops = tavik::computeLanes(m_viewHeight, m_options.area, m_lineHeight);
}

// --- placement ---

void DanmakuRendererState::addDanmakuItem(const DanmakuContentItem &content)
{
    if (m_gone)
        return;
    placeDanmakuItem(content);
}

DanmakuItem DanmakuRendererState::makeItem(const DanmakuContentItem &content, double laneTop,
                                           std::shared_ptr<const DanmakuTextLayout> fill, double width,
                                           double height)
{
    DanmakuItem item;
    item.id = m_nextItemId++;
    item.content = content;
    item.xPos = m_viewWidth;
    item.yPos = laneTop;
    item.width = width;
    item.height = height;
    item.fillText = std::move(fill);
    buildPicture(item);
    return item;
}

void DanmakuRendererState::placeDanmakuItem(const DanmakuContentItem &content)
{
    const DanmakuFontSpec spec = font();
    const double s = m_options.strokeWidth;
    auto fill = m_env.measurer->layout(content.drawnText(), spec);
    const double width = fill->size.width() + (content.selfSend ? 4 : 0) + s;
    const double height = fill->size.height() + s;
    const int lanes = static_cast<int>(m_laneTops.size());
    bool placed = false;
    for (int j = 0; j < lanes && !placed; ++j) {
        const double y = m_laneTops[j];
        bool free = false;
        switch (content.type) {
        case DanmakuItemType::scroll:
            free = isScrollLaneFree(m_scroll, y, width, m_viewWidth);
            break;
        case DanmakuItemType::top:
            free = isTopLaneFree(m_static.value(), y);
            break;
        case DanmakuItemType::bottom:
            free = isBottomLaneFree(m_static.value(), y, m_lineHeight);
            break;
        }
        if (free) {
            DanmakuItem item = makeItem(content, y, fill, width, height);
            if (content.type == DanmakuItemType::scroll) {
                m_scroll.push_back(std::move(item));
            } else {
                // Shown on resume when placed while paused.
                if (m_running)
                    m_static.add(std::move(item));
                else
                    m_static.value().push_back(std::move(item));
            }
            placed = true;
        } else if (content.type == DanmakuItemType::scroll && content.selfSend && j == lanes - 1) {
            // The viewer's own comment always shows: over whatever is in lane 0.
            m_scroll.push_back(makeItem(content, 0, fill, width, height));
            placed = true;
        }
    }
    if (placed && m_running)
        startTicker();
}

// --- options ---

void DanmakuRendererState::updateRenderOptions(const DanmakuRenderOptions &n)
{
    if (n == m_options)
        return;
    const bool sizeChange = n.fontSize != m_options.fontSize;
    const bool lineChange = n.lineHeight != m_options.lineHeight;
    const bool fontChange = sizeChange || n.fontFamily != m_options.fontFamily
        || n.fontWeightIndex != m_options.fontWeightIndex || n.strokeWidth != m_options.strokeWidth;
    const bool areaChange = n.area != m_options.area;
    if (fontChange) {
        for (DanmakuItem &item : m_scroll)
            releaseDanmakuItem(item);
        for (DanmakuItem &item : m_static)
            releaseDanmakuItem(item);
    }
    m_options = n;
    if (sizeChange || lineChange)
        m_lineHeight = measureLineHeight(m_options);
    if (sizeChange || lineChange || areaChange)
        computeLanes();
    if (fontChange) {
        // Measured again in the new font now, so that lanes and centring
        // see the new sizes before the pictures are back.
        for (DanmakuItem &item : m_scroll)
            ensureItemTexts(item, *m_env.measurer, font(), m_options.strokeWidth);
        for (DanmakuItem &item : m_static)
            ensureItemTexts(item, *m_env.measurer, font(), m_options.strokeWidth);
        ++m_pictureGeneration;
        if (!m_gone)
            schedulePrebuild();
    }
    notifyScroll();
    notifyStatic();
}

// --- timing ---

void DanmakuRendererState::onRendererTick(std::chrono::microseconds sinceStart)
{
    if (m_gone)
        return;
    const qint64 now = sinceStart.count() / 1000 + m_keptOffset;
    m_elapsed = now;
    if (!m_scroll.empty() && danmakuRepaintDue(now - m_lastRepaint, m_options.fpsCap, m_displayFrameMs)) {
        m_lastRepaint = now;
        repaintScroll(now);
    }
    if (m_tickCount++ <= kLastTickBeforePurge)
        return;
    m_tickCount = 0;
    purge(now);
}

// A repaint of the scroll layer: its painter moves every live item to `now`.
void DanmakuRendererState::repaintScroll(qint64 now)
{
    m_repaintValue = now;
    ScrollDanmakuPainter painter = scrollPainter();
    painter.paintScrollLayer(m_scroll, *m_env.measurer);
    publishScroll(painter);
}

void DanmakuRendererState::purge(qint64 now)
{
    const auto removed = [this](DanmakuItem &item) { releaseOne(item); };
    if (removeDanmakuItemsWhere(m_scroll, [](const DanmakuItem &i) { return i.expired; }, removed))
        notifyScroll();
    const double lifetime = m_options.staticMillis;
    m_static.removeWhere([&](const DanmakuItem &i) { return i.drawTick && now - *i.drawTick >= lifetime; }, removed);
    if (m_scroll.empty() && m_static.empty() && tickerActive())
        stopTicker(now);
}

void DanmakuRendererState::startTicker()
{
    if (m_ticker && !m_ticker->isActive())
        m_ticker->start();
}

void DanmakuRendererState::stopTicker(qint64 keep)
{
    m_keptOffset = keep;
    if (m_ticker)
        m_ticker->stop();
}

void DanmakuRendererState::pauseDanmakuRenderer()
{
    if (m_gone)
        return;
    m_running = false;
    if (tickerActive())
        stopTicker(m_elapsed);
}

void DanmakuRendererState::resumeDanmakuRenderer()
{
    if (m_gone)
        return;
    m_running = true;
    // Nothing to move, nothing to tick: a running ticker asks the window for
    // every display frame, and playback resumes the renderer often (each
    // sync with the player). The first item placed starts it.
    if (!m_scroll.empty() || !m_static.empty())
        startTicker();
    notifyStatic();
}

void DanmakuRendererState::releaseOne(DanmakuItem &item)
{
    releaseDanmakuItem(item);
    if (m_env.itemRemoved)
        m_env.itemRemoved(item);
}

void DanmakuRendererState::clearDanmakuRenderer()
{
    if (m_gone)
        return;
    releaseAllDanmakuItems();
    notifyScroll();
}

void DanmakuRendererState::releaseAllDanmakuItems()
{
    for (DanmakuItem &item : m_scroll)
        releaseOne(item);
    m_scroll.clear();
    m_static.clear([this](DanmakuItem &item) { releaseOne(item); });
}

void DanmakuRendererState::disposeDanmakuRenderer()
{
    if (m_gone)
        return;
    m_gone = true;
    m_running = false;
    if (m_ticker)
        m_ticker->stop();
    m_ticker.reset();
    // The view is gone: nothing to notify.
    for (DanmakuItem &item : m_scroll)
        releaseOne(item);
    m_scroll.clear();
    for (DanmakuItem &item : m_static)
        releaseOne(item);
    m_static.value().clear();
}

ScrollDanmakuPainter DanmakuRendererState::scrollPainter() const
{
    return {layerLook(m_scroll.size()), m_running, m_repaintValue, m_options.scrollMillis};
}

StaticDanmakuPainter DanmakuRendererState::staticPainter() const
{
    return {layerLook(m_static.size()), m_elapsed};
}

DanmakuLayerLook DanmakuRendererState::layerLook(size_t count) const
{
    return {count, font(), m_options.strokeWidth, m_pixelRatio, m_options.opacity, m_pictureGeneration,
            QSizeF(m_viewWidth, m_viewHeight)};
}

// The scroll layer is notified: built again at the same repaint value, so
// nothing moves (every drawn item was drawn at that value, and one not drawn
// yet waits for the next repaint to enter).
void DanmakuRendererState::notifyScroll()
{
    for (DanmakuItem &item : m_scroll) {
        if (!item.hasPicture() && !item.expired)
            ensureItemTexts(item, *m_env.measurer, font(), m_options.strokeWidth);
    }
    publishScroll(scrollPainter());
}

// The view redraws the layer when the new painter differs from the last in
// what it draws.
void DanmakuRendererState::publishScroll(const ScrollDanmakuPainter &painter)
{
    const bool repaint = !m_scrollPainter || painter.shouldRepaint(*m_scrollPainter);
    m_scrollPainter = painter;
    if (repaint && m_env.scrollLayerChanged)
        m_env.scrollLayerChanged();
}

// The static list notified: the fixed layer is built again, centred, and
// each item's lifetime starts at its first drawing (renderer time stands
// still while paused).
void DanmakuRendererState::notifyStatic()
{
    StaticDanmakuPainter painter = staticPainter();
    painter.paintStaticLayer(m_static.value(), *m_env.measurer);
    const bool repaint = !m_staticPainter || painter.shouldRepaint(*m_staticPainter);
    m_staticPainter = painter;
    if (repaint && m_env.fixedLayerChanged)
        m_env.fixedLayerChanged();
}

} // namespace tavik
