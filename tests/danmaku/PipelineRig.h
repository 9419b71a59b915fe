#pragma once

#include "RendererRig.h"
#include "SessionTestSupport.h"
#include "danmaku/DanmakuPipeline.h"
#include "danmaku/DanmakuRendererHandle.h"
#include "error/AppError.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QCoroSignal>
#include <QObject>
#include <memory>
#include <vector>

namespace tavik::test {

// Holds a load until the test answers it.
class MinuteGate : public QObject {
    Q_OBJECT
signals:
    void answered();
};

// What the fake service does with each minute asked for.
struct MinuteService {
    struct Call {
        PlayRequest request;
        qint64 startMs = 0;
        qint64 endMs = 0;
    };
    QList<Call> calls;
    // Answered at once unless held; a held load waits for answer().
    bool hold = false;
    bool fail = false;
    DanmakuCommentList reply;
    // One gate per held load, in the order asked.
    std::vector<std::unique_ptr<MinuteGate>> gates;
    // Lets the held load `index` go on (the first by default).
    void answer(size_t index = 0)
    {
        emit gates.at(index)->answered();
    }
};

inline QCoro::Task<DanmakuCommentList> fakeMinute(std::shared_ptr<MinuteService> service, PlayRequest request,
                                                  qint64 startMs, qint64 endMs)
{
    service->calls.append({request, startMs, endMs});
    // The outcome as it stood when asked.
    const DanmakuCommentList reply = service->reply;
    const bool fail = service->fail;
    if (service->hold) {
        service->gates.push_back(std::make_unique<MinuteGate>());
        MinuteGate *gate = service->gates.back().get();
        co_await qCoro(gate, &MinuteGate::answered);
    }
    if (fail)
        throw AppError(QStringLiteral("请求失败"), QStringLiteral("video.danmaku: 超时"));
    co_return reply;
}

// A playing session with the danmaku pipeline, a fake minute service, a
// stopwatch the test moves and a renderer state of fixed text sizes.
struct PipelineRig {
    // `look`: where the viewer's look and on/off choices are stored.
    explicit PipelineRig(DanmakuLookSavers look = {})
    {
        auto minutes = service;
        DanmakuPipelineDeps deps;
        deps.look = std::move(look);
        deps.fetchMinute = [minutes](PlayRequest r, qint64 s, qint64 e) { return fakeMinute(minutes, r, s, e); };
        deps.stopwatchMicros = [this] { return stopwatch += stopwatchStep; };
        session.danmaku = DanmakuPipeline::factory(deps);
        state = &session.start(episode(QStringLiteral("第1集")));
        state->sharedContext()->openKey = QStringLiteral("key-1");
        pipeline = DanmakuPipeline::of(*state);
        pipeline->setRenderer(handle);
        play();
    }
    void play() { state->updatePlaybackFlags(true, false, false); }
    void at(double seconds)
    {
        state->context().ui->storePlaybackTimes(std::chrono::microseconds(qint64(seconds * 1e6)), std::nullopt,
                                                std::nullopt);
    }
    // The position report of a whole second.
    void tick(double seconds)
    {
        at(seconds);
        pipeline->positionTick(std::chrono::microseconds(qint64(seconds * 1e6)));
    }
    static DanmakuCommentList second(int s, int count, const QString &prefix = QStringLiteral("c"))
    {
        DanmakuCommentList list;
        for (int i = 0; i < count; ++i)
            list.emplace_back(prefix + QString::number(i), s * 1000 + i * 40, QStringLiteral("弹幕%1").arg(i),
                              0xFFFFFF, 0, kDanmakuSourceInternal);
        return list;
    }
    // The ids of the comments handed to the renderer, in order.
    QStringList shown() const
    {
        QStringList ids;
        for (const DanmakuItem &item : renderer.state->scrollItems())
            ids << item.content.extra.id;
        for (const DanmakuItem &item : renderer.state->staticItems())
            ids << item.content.extra.id;
        return ids;
    }

    SessionFixture session;
    std::shared_ptr<MinuteService> service = std::make_shared<MinuteService>();
    RendererRig renderer{RendererRig::plainOptions(), 1280, 720};
    std::shared_ptr<DanmakuRendererHandle> handle = std::make_shared<DanmakuRendererHandle>(renderer.state);
    qint64 stopwatch = 0;
    qint64 stopwatchStep = 0;
    PlayerViewState *state = nullptr;
    DanmakuPipeline *pipeline = nullptr;
};

} // namespace tavik::test
