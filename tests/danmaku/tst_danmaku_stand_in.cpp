// From the stand-in service to pixels: the service's comments of an episode,
// loaded through the real bridge minute by minute, glide over a player
// window as playback goes on; a comment the viewer types shows at once with
// its frame.
#include "AwaitTask.h"
#include "ScreenShots.h"
#include "SessionTestSupport.h"
#include "StandInJournal.h"
#include "bridge/BridgeClient.h"
#include "bridge/ServiceLibrary.h"
#include "danmaku/DanmakuLayer.h"
#include "danmaku/DanmakuPipeline.h"
#include "danmaku/DanmakuRendererHandle.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "services/CatalogService.h"

#include <QFile>
#include <QQuickView>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

// Runs one player session against the service library: the client and catalog are made once for
// the whole class, while the session, window and layer belong to the single test. Two clocks
// matter here. Playback position is fed in by hand and decides which comments are released, and
// the session's virtual time moves them across the window.
class TestDanmakuStandIn : public QObject {
    Q_OBJECT
    std::unique_ptr<BridgeClient> m_client;
    // Declared after the client, so it is destroyed first; its request function holds a plain
    // pointer to that client.
    std::unique_ptr<CatalogService> m_catalog;

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, so a build without the library reports a
        // skip instead of a failure.
        QFile library(testBinDir() + QLatin1Char('/') + bridge::kServiceLibraryFileName);
        if (!library.exists())
            QSKIP("the stand-in service library is not built");
        // Cleared before the client is created, so that a scenario left in the caller's
        // environment does not shape the replies this test counts.
        qunsetenv("TAVIK_DEVSERVICE_SCENARIO");
        BridgeOptions options;
        options.library.directory = testBinDir();
        m_client = std::make_unique<BridgeClient>(options);
        BridgeClient *client = m_client.get();
        m_catalog = std::make_unique<CatalogService>([client](QString command, Json payload, RequestToken token) {
            return client->requestOverBridge(std::move(command), std::move(payload), std::move(token));
        });
    }
    void cleanupTestCase()
    {
        // The catalog goes before the client it calls through. After a skip both pointers are null
        // and reset does nothing.
        m_catalog.reset();
        m_client.reset();
    }

    void commentsGlideOverTheEpisode()
    {
        const QList<Channel> channels = awaitTask(m_catalog->fetchChannels());
        QVERIFY(!channels.isEmpty());
        VideoListQuery query;
        query.limit = 6;
        query.channel = channels.front().id;
        query.sort = QStringLiteral("default");
        const QList<VideoInfo> titles = awaitTask(m_catalog->fetchVideoList(query));
        QVERIFY(!titles.isEmpty());
        const std::optional<VideoInfo> detail = awaitTask(m_catalog->fetchVideoDetail(titles.front().id));
        // The checks run from left to right and must pass before front() is used below, which is
        // undefined on an empty list.
        QVERIFY(detail && !detail->lines.isEmpty() && !detail->lines.front().parts.isEmpty());
        PlayRequest request;
        request.videoId = detail->id;
        request.line = detail->lines.front().play;
        request.part = detail->lines.front().parts.front();
        request.title = detail->name;

        SessionFixture session;
        CatalogService *catalog = m_catalog.get();
        DanmakuPipelineDeps deps;
        deps.fetchMinute = [catalog](PlayRequest r, qint64 startMs, qint64 endMs) {
            return catalog->fetchInternalDanmaku(r.videoId, r.line, r.part, startMs, endMs);
        };
        // The factory has to be in place before the session starts, because the pipeline is
        // fetched from the new state and dereferenced straight afterwards.
        session.danmaku = DanmakuPipeline::factory(deps);
        PlayerViewState &state = session.start(request);
        state.sharedContext()->openKey = playRequestKey(request);
        DanmakuPipeline &danmaku = *DanmakuPipeline::of(state);

        // Declared after the session, so the view and the layer inside it are destroyed first,
        // while the player state the layer points to still exists.
        QQuickView view;
        // The dark background stays far below the limits of both colour tests further down, so
        // only drawn comments can pass them.
        view.setColor(QColor(20, 40, 60));
        view.resize(1280, 720);
        auto *layer = new DanmakuLayer(view.contentItem());
        layer->setSize(QSizeF(1280, 720));
        layer->setPlayer(&state);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(danmaku.renderer());

        // The episode opens and plays from its start.
        danmaku.resetForSource(request);
        state.updatePlaybackFlags(true, false, false);
        // Stores the position for the interface and then ticks the pipeline with the same value,
        // so the two never differ. Seconds become whole microseconds: 1.05 turns into 1050000.
        const auto playTo = [&](double seconds) {
            state.context().ui->storePlaybackTimes(std::chrono::microseconds(qint64(seconds * 1e6)), std::nullopt,
                                                   std::nullopt);
            danmaku.positionTick(std::chrono::microseconds(qint64(seconds * 1e6)));
        };
        playTo(0.0);
        // The first tick at 0 triggers the load of minute 0. It goes through the real bridge, so
        // the wait is in real time and longer than the default.
        QTRY_VERIFY_WITH_TIMEOUT(danmaku.fetchedMinutes().contains(0), 20000);
        QVERIFY2(danmaku.fields().danmakuTotal >= 20, qPrintable(QString::number(danmaku.fields().danmakuTotal)));
        QCOMPARE(session.logLinesStartingWith("DANMAKU_INTERNAL").size(), 1);

        // Three seconds of playback: each second's comments come in batches
        // and move with the renderer's clock.
        for (int s = 1; s <= 3; ++s) {
            // A little past the whole second, so that the comments belonging to that second are
            // already due.
            playTo(s + 0.05);
            for (int step = 0; step < 10; ++step) {
                session.time.advance(100ms);
                const qint64 updates = layer->stats().scrollUpdates;
                // Each 100 ms step waits for the layer to take it up before the next, so the
                // movement is drawn in steps and not in one jump. While no comment is scrolling
                // there is nothing to update, and the empty list ends the wait.
                QTRY_VERIFY(layer->stats().scrollUpdates > updates || layer->rendererState().scrollItems().empty());
            }
        }
        const auto &items = layer->rendererState().scrollItems();
        QVERIFY(items.size() >= 3);
        int onScreen = 0;
        // Counts items whose right edge has entered the window: one 200 wide counts once its
        // position is below 1080.
        for (const DanmakuItem &item : items)
            onScreen += !item.expired && item.xPos < 1280 - item.width ? 1 : 0;
        QVERIFY2(onScreen >= 2, qPrintable(QString::number(onScreen)));
        QImage shot = view.grabWindow();
        saveDanmakuShot(shot, QStringLiteral("stand-in-playing"));
        const auto bright = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; };
        QVERIFY(countPixels(shot, QRect(0, 0, 1280, 400), bright) > 200);

        // The viewer types a comment: it shows at once, framed.
        QVERIFY(danmaku.sendLocalDanmaku(QStringLiteral("  第一次来，打卡  ")));
        QCOMPARE(state.notifiers()->toast().message, QStringLiteral("已发送弹幕：第一次来，打卡"));
        // items refers to the live list, so the comment just sent is its last entry. The reference
        // to it is used to the end of the test, and no further playback tick adds comments behind
        // it.
        const DanmakuItem &own = items.back();
        QVERIFY(own.content.selfSend);
        const qint64 uploads = layer->stats().texturesUploaded;
        QTRY_VERIFY(layer->stats().texturesUploaded > uploads);
        // A scrolling comment starts at the right edge, so it needs time to move into view before
        // its frame can be seen.
        session.time.advance(1500ms);
        const qint64 updates = layer->stats().scrollUpdates;
        QTRY_VERIFY(layer->stats().scrollUpdates > updates);
        shot = view.grabWindow();
        saveDanmakuShot(shot, QStringLiteral("stand-in-own-comment"));
        // The clock has not moved since the grab, so the item's position still matches the image.
        const QRect frame(qRound(own.xPos), qRound(own.yPos), qRound(own.width), qRound(own.height));
        const auto green = [](QRgb c) { return qGreen(c) > 140 && qRed(c) < 110 && qBlue(c) < 120; };
        // The area is widened by one pixel on each side, because rounding the position and size
        // can put the frame's edge just outside the rectangle.
        QVERIFY2(countPixels(shot, frame.adjusted(-1, -1, 1, 1), green) > 20,
                 qPrintable(QStringLiteral("frame at %1,%2").arg(frame.x()).arg(frame.y())));
    }
};

QTEST_MAIN(TestDanmakuStandIn)
#include "tst_danmaku_stand_in.moc"
