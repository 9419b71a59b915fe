#pragma once

#include "danmaku/DanmakuRendererState.h"

#include <functional>
#include <memory>
#include <vector>

namespace tavik::test {

// Text of fixed proportions: each code unit half the font size wide, one
// font size high.
class FakeMeasurer final : public DanmakuTextMeasurer {
public:
    std::shared_ptr<const DanmakuTextLayout> layout(const QString &text, const DanmakuFontSpec &font) override
    {
        ++layouts;
        if (stopwatch)
            *stopwatch += microsPerLayout;
        auto result = std::make_shared<DanmakuTextLayout>();
        result->size = QSizeF(text.size() * font.size / 2, font.size);
        return result;
    }
    int layouts = 0;
    qint64 *stopwatch = nullptr;
    qint64 microsPerLayout = 0;
};

// A renderer state with a hand-driven ticker, frame callbacks and stopwatch.
class RendererRig {
public:
    explicit RendererRig(DanmakuRenderOptions options = plainOptions(), double width = 1000, double height = 720)
    {
        measurer->stopwatch = &stopwatchMicros;
        DanmakuRendererEnv env;
        env.measurer = measurer;
        env.makeTicker = [this](DanmakuTicker::TickFn fn) {
            tickFn = std::move(fn);
            return std::make_unique<Ticker>(*this);
        };
        env.afterNextFrame = [this](std::function<void()> fn) { frameCallbacks.push_back(std::move(fn)); };
        env.stopwatchMicros = [this] { return stopwatchMicros += stopwatchStep; };
        env.scrollLayerChanged = [this] { ++scrollNotifies; };
        env.fixedLayerChanged = [this] { ++fixedNotifies; };
        state = std::make_shared<DanmakuRendererState>(std::move(env));
        state->initDanmakuRenderer(options);
        state->layout(width, height);
    }

    // Integer sizes and no outline, so that widths are easy to reason about.
    static DanmakuRenderOptions plainOptions()
    {
        DanmakuRenderOptions o;
        o.fontSize = 20;
        o.strokeWidth = 0;
        o.lineHeight = 1.5;
        o.fpsCap = 0;
        return o;
    }

    // Display time goes on by `ms`; the ticker ticks once when active.
    void frame(qint64 ms)
    {
        clockMs += ms;
        if (active)
            tickFn(std::chrono::milliseconds(clockMs - startedAtMs));
    }
    // Runs the callbacks waiting for the frame just shown.
    int runFrameCallbacks()
    {
        auto callbacks = std::move(frameCallbacks);
        frameCallbacks.clear();
        for (auto &fn : callbacks)
            fn();
        return static_cast<int>(callbacks.size());
    }

    void add(const QString &text, DanmakuItemType type = DanmakuItemType::scroll, bool selfSend = false)
    {
        DanmakuContentItem item;
        item.text = text;
        item.type = type;
        item.selfSend = selfSend;
        state->addDanmakuItem(item);
    }

    std::shared_ptr<FakeMeasurer> measurer = std::make_shared<FakeMeasurer>();
    std::shared_ptr<DanmakuRendererState> state;
    DanmakuTicker::TickFn tickFn;
    std::vector<std::function<void()>> frameCallbacks;
    qint64 clockMs = 0;
    qint64 startedAtMs = 0;
    bool active = false;
    int starts = 0;
    qint64 stopwatchMicros = 0;
    // Added at each reading: how long each look at the stopwatch seems to take.
    qint64 stopwatchStep = 0;
    int scrollNotifies = 0;
    int fixedNotifies = 0;

private:
    class Ticker final : public DanmakuTicker {
    public:
        explicit Ticker(RendererRig &rig) : m_rig(rig) {}
        void start() override
        {
            m_rig.active = true;
            m_rig.startedAtMs = m_rig.clockMs;
            ++m_rig.starts;
        }
        void stop() override { m_rig.active = false; }
        bool isActive() const override { return m_rig.active; }

    private:
        RendererRig &m_rig;
    };
};

} // namespace tavik::test
