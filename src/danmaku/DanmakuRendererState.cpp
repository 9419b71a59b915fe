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
    m_static.reserve(kReservedItems / 4);
}

DanmakuRendererState::~DanmakuRendererState()
{
    dispose();
}

void DanmakuRendererState::init(const DanmakuRenderOptions &options)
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

void DanmakuRendererState::computeLanes()
{
    m_laneTops = tavik::computeLanes(m_viewHeight, m_options.area, m_lineHeight);
}

// --- placement ---

void DanmakuRendererState::addItem(const DanmakuContentItem &content)
{
    if (m_gone)
        return;
    placeItem(content);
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

void DanmakuRendererState::placeItem(const DanmakuContentItem &content)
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
            free = isTopLaneFree(m_static, y);
            break;
        case DanmakuItemType::bottom:
            free = isBottomLaneFree(m_static, y, m_lineHeight);
            break;
        }
        if (free) {
            DanmakuItem item = makeItem(content, y, fill, width, height);
            if (content.type == DanmakuItemType::scroll) {
                m_scroll.push_back(std::move(item));
            } else {
                m_static.push_back(std::move(item));
                if (m_running)
                    notifyStatic();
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
    const int interval = danmakuRepaintInterval(m_options.fpsCap);
    if (!m_scroll.empty() && now - m_lastRepaint >= interval) {
        m_lastRepaint = now;
        repaintScroll(now);
    }
    if (m_tickCount++ <= kLastTickBeforePurge)
        return;
    m_tickCount = 0;
    purge(now);
}

void DanmakuRendererState::repaintScroll(qint64 now)
{
    m_repaintValue = now;
    // The scroll painter's motion: every live item at the repaint time.
    for (DanmakuItem &item : m_scroll) {
        if (item.expired)
            continue;
        if (!item.hasPicture())
            ensureItemTexts(item, *m_env.measurer, font(), m_options.strokeWidth);
        moveScrollItem(item, now, m_options.scrollMillis, m_viewWidth);
    }
    notifyScroll();
}

void DanmakuRendererState::purge(qint64 now)
{
    // Compacts in place, keeping the order: a purge allocates nothing.
    const auto removeWhere = [this](std::vector<DanmakuItem> &list, auto test) {
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (test(list[i])) {
                releaseDanmakuItem(list[i]);
                if (m_env.itemRemoved)
                    m_env.itemRemoved(list[i]);
                continue;
            }
            if (kept != i)
                list[kept] = std::move(list[i]);
            ++kept;
        }
        const bool any = kept != list.size();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
        return any;
    };
    if (removeWhere(m_scroll, [](const DanmakuItem &i) { return i.expired; }))
        notifyScroll();
    const double lifetime = m_options.staticMillis;
    if (removeWhere(m_static, [&](const DanmakuItem &i) { return i.drawTick && now - *i.drawTick >= lifetime; }))
        notifyStatic();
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

void DanmakuRendererState::pause()
{
    if (m_gone)
        return;
    m_running = false;
    if (tickerActive())
        stopTicker(m_elapsed);
}

void DanmakuRendererState::resume()
{
    if (m_gone)
        return;
    m_running = true;
    startTicker();
    notifyStatic();
}

void DanmakuRendererState::removeAll(std::vector<DanmakuItem> &list)
{
    for (DanmakuItem &item : list) {
        releaseDanmakuItem(item);
        if (m_env.itemRemoved)
            m_env.itemRemoved(item);
    }
    list.clear();
}

void DanmakuRendererState::clear()
{
    if (m_gone)
        return;
    removeAll(m_scroll);
    const bool hadStatic = !m_static.empty();
    removeAll(m_static);
    if (hadStatic)
        notifyStatic();
    notifyScroll();
}

void DanmakuRendererState::dispose()
{
    if (m_gone)
        return;
    m_gone = true;
    m_running = false;
    if (m_ticker)
        m_ticker->stop();
    m_ticker.reset();
    removeAll(m_scroll);
    removeAll(m_static);
}

void DanmakuRendererState::notifyScroll()
{
    if (m_env.scrollLayerChanged)
        m_env.scrollLayerChanged();
}

void DanmakuRendererState::notifyStatic()
{
    // The fixed painter's drawing: centred, and the lifetime starts at the
    // first drawing (renderer time stands still while paused).
    for (DanmakuItem &item : m_static) {
        if (!item.hasPicture())
            ensureItemTexts(item, *m_env.measurer, font(), m_options.strokeWidth);
        if (!item.drawTick)
            item.drawTick = m_elapsed;
        item.xPos = (m_viewWidth - item.width) / 2;
    }
    if (m_env.fixedLayerChanged)
        m_env.fixedLayerChanged();
}

} // namespace tavik
