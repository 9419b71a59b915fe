#pragma once

#include "danmaku/DanmakuPainters.h"
#include "danmaku/DanmakuPicture.h"
#include "danmaku/DanmakuRenderOptions.h"
#include "danmaku/StaticDanmakuList.h"

#include <QSet>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavik {

// A callback once per displayed frame while active, with the time since its
// last start.
class DanmakuTicker {
public:
    using TickFn = std::function<void(std::chrono::microseconds sinceStart)>;
    virtual ~DanmakuTicker() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// What the renderer state needs of its view and of the platform.
struct DanmakuRendererEnv {
    std::shared_ptr<DanmakuTextMeasurer> measurer;
    std::function<std::unique_ptr<DanmakuTicker>(DanmakuTicker::TickFn)> makeTicker;
    // Runs a function once after the next displayed frame.
    std::function<void(std::function<void()>)> afterNextFrame;
    // Microseconds of a monotonic clock, for the picture budget.
    std::function<qint64()> stopwatchMicros;
    // The layers changed and must be drawn again.
    std::function<void()> scrollLayerChanged;
    std::function<void()> fixedLayerChanged;
    // An item leaves its list (purge, clear, disposal).
    std::function<void(DanmakuItem &)> itemRemoved;
};

// The renderer's state, lanes, motion, timing and picture cache, without any
// drawing: the view (DanmakuRenderer) draws what this holds. Main thread only.
class DanmakuRendererState : public std::enable_shared_from_this<DanmakuRendererState> {
public:
    explicit DanmakuRendererState(DanmakuRendererEnv env);
    ~DanmakuRendererState();
    DanmakuRendererState(const DanmakuRendererState &) = delete;
    DanmakuRendererState &operator=(const DanmakuRendererState &) = delete;

    // Creation, once, before the first layout.
    void initDanmakuRenderer(const DanmakuRenderOptions &options);
    // Each layout of the view.
    void layout(double width, double height);
    // The view's screen changed its pixel ratio.
    void setPixelRatio(double ratio);
    // The time between two frames of the view's screen.
    void setDisplayFrameMillis(double ms);

    // --- the handle's operations ---
    void addDanmakuItem(const DanmakuContentItem &content);
    void updateRenderOptions(const DanmakuRenderOptions &options);
    void pauseDanmakuRenderer();
    void resumeDanmakuRenderer();
    void clearDanmakuRenderer();
    bool isRunning() const { return m_running; }
    double viewHeight() const { return m_viewHeight; }

    // The view's removal; everything after it does nothing.
    void disposeDanmakuRenderer();
    bool isGone() const { return m_gone; }

    // Once per displayed frame while the ticker is active.
    void onRendererTick(std::chrono::microseconds sinceStart);

    // --- what the view draws ---
    const DanmakuRenderOptions &options() const { return m_options; }
    double viewWidth() const { return m_viewWidth; }
    double pixelRatio() const { return m_pixelRatio; }
    double lineHeight() const { return m_lineHeight; }
    const std::vector<double> &laneTops() const { return m_laneTops; }
    std::vector<DanmakuItem> &scrollItems() { return m_scroll; }
    std::vector<DanmakuItem> &staticItems() { return m_static.value(); }
    const std::vector<DanmakuItem> &scrollItems() const { return m_scroll; }
    const std::vector<DanmakuItem> &staticItems() const { return m_static.value(); }
    StaticDanmakuList &staticList() { return m_static; }
    qint64 repaintValue() const { return m_repaintValue; }
    qint64 elapsed() const { return m_elapsed; }
    int pictureGeneration() const { return m_pictureGeneration; }
    bool tickerActive() const { return m_ticker && m_ticker->isActive(); }
    // Pictures made since creation (placement and prebuild).
    qint64 picturesBuilt() const { return m_picturesBuilt; }

private:
    void computeLanes();
    void placeDanmakuItem(const DanmakuContentItem &content);
    DanmakuItem makeItem(const DanmakuContentItem &content, double laneTop, std::shared_ptr<const DanmakuTextLayout> fill,
                         double width, double height);
    void repaintScroll(qint64 now);
    void notifyScroll();
    void publishScroll(const ScrollDanmakuPainter &painter);
    void notifyStatic();
    ScrollDanmakuPainter scrollPainter() const;
    StaticDanmakuPainter staticPainter() const;
    DanmakuLayerLook layerLook(size_t count) const;
    void purge(qint64 now);
    void startTicker();
    void stopTicker(qint64 keep);
    void releaseOne(DanmakuItem &item);
    void releaseAllDanmakuItems();
    bool buildPicture(DanmakuItem &item);
    DanmakuFontSpec font() const { return DanmakuFontSpec::of(m_options); }

    // Picture cache passes (DanmakuPictureCache.cpp).
    void schedulePrebuild();
    void prebuildPass(int generation, std::shared_ptr<QSet<quint64>> failed);
    bool prebuildPictures(std::vector<DanmakuItem> &list, int &count, bool &more, qint64 startedAt,
                          QSet<quint64> &failed);
    void rebuildForPixelRatio();
    void pixelRatioStep(int generation, std::shared_ptr<std::vector<quint64>> work);
    DanmakuItem *findItem(quint64 id);

    DanmakuRendererEnv m_env;
    double m_viewWidth = 0;
    double m_viewHeight = 0;
    double m_pixelRatio = 1.0;
    DanmakuRenderOptions m_options;
    std::vector<DanmakuItem> m_scroll;
    StaticDanmakuList m_static{[this] { notifyStatic(); }};
    double m_lineHeight = 0;
    std::vector<double> m_laneTops;
    std::unique_ptr<DanmakuTicker> m_ticker;
    qint64 m_repaintValue = 0;
    qint64 m_keptOffset = 0;
    qint64 m_elapsed = 0;
    bool m_running = true;
    int m_ratioGeneration = 0;
    int m_pictureGeneration = 0;
    int m_prebuildGeneration = 0;
    int m_tickCount = 0;
    qint64 m_lastRepaint = 0;
    // The painters the layers were last built from.
    std::optional<ScrollDanmakuPainter> m_scrollPainter;
    std::optional<StaticDanmakuPainter> m_staticPainter;
    double m_displayFrameMs = 1000.0 / 60;
    qint64 m_picturesBuilt = 0;
    quint64 m_nextItemId = 1;
    bool m_gone = false;
};

} // namespace tavik
