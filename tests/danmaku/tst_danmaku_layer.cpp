/*
 * Puts a real danmaku layer in a window on a playing session and checks that both ends stay in
 * step. Giving the layer a player registers its renderer with the session's pipeline; from then on
 * changes of the look, the layer's height and the playback flags reach the renderer's options and
 * running state. The session reaches the renderer through a handle that outlives the layer.
 */
#include "SessionTestSupport.h"
#include "danmaku/DanmakuLayer.h"
#include "danmaku/DanmakuPipeline.h"
#include "danmaku/DanmakuPlayerOptions.h"
#include "danmaku/DanmakuRendererHandle.h"

#include <QQuickView>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;

// The player's danmaku layer: attaches its renderer to the session and
// follows the published look and its own height.
class TestDanmakuLayer : public QObject {
    Q_OBJECT
private slots:
    void attachesAndFollowsTheLook()
    {
        SessionFixture f;
        f.danmaku = DanmakuPipeline::factory();
        PlayerViewState &state = f.start(episode("第1集"));
        DanmakuPipeline &danmaku = *DanmakuPipeline::of(state);
        QQuickView view;
        view.resize(1920, 1080);
        // Parented to the content item, so the view owns the layer and deletes it.
        auto *layer = new DanmakuLayer(view.contentItem());
        layer->setSize(QSizeF(1920, 1080));
        layer->setPlayer(&state);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QVERIFY(danmaku.renderer());
        QCOMPARE(danmaku.fields().fontScale, 1.3);
        const DanmakuRenderOptions &options = layer->rendererState().options();
        // The base size of 21 times the scale for this height: 21 * 1.3 = 27.3.
        QVERIFY(std::abs(options.fontSize - 27.3) < 1e-9);
        QCOMPARE(options.lineHeight, 1.45);
        QCOMPARE(options.fpsCap, 0);
        QCOMPARE(danmaku.renderer()->viewHeight(), 1080.0);

        state.updatePlayerUiState({.danmakuOpacityPercent = 50, .danmakuFpsLimit = 30});
        QCOMPARE(layer->rendererState().options().opacity, 0.5);
        QCOMPARE(layer->rendererState().options().fpsCap, 30);
        // The guard's override, through the player's own options path.
        state.perfGuard().perfFpsCap = 20;
        // Assigning the guard's cap publishes nothing, so this call carries it over. The cap of 20
        // then wins over the viewer's limit of 30.
        updateDanmakuRenderOptions(state);
        QCOMPARE(layer->rendererState().options().fpsCap, 20);

        // A smaller layer: smaller font, fewer lanes.
        layer->setSize(QSizeF(1280, 720));
        QCOMPARE(danmaku.fields().fontScale, 1.0);
        QCOMPARE(layer->rendererState().options().fontSize, 21.0);
        QCOMPARE(int(layer->rendererState().laneTops().size()), 22);

        // Attached while not playing: paused until playback runs.
        QVERIFY(!danmaku.renderer()->isRunning());
        state.updatePlaybackFlags(true, false, false);
        QVERIFY(danmaku.renderer()->isRunning());
        // A comment handed through the session's handle is drawn.
        danmaku.renderer()->addItem(DanmakuContentItem{QStringLiteral("你好")});
        QCOMPARE(int(layer->rendererState().scrollItems().size()), 1);
        // The item is listed at once, but its texture comes with a later rendered frame, hence the
        // wait; that also needs the window exposed.
        QTRY_VERIFY(layer->stats().texturesUploaded >= 1);
    }

    void goneLayerLeavesADeadHandle()
    {
        SessionFixture f;
        f.danmaku = DanmakuPipeline::factory();
        PlayerViewState &state = f.start(episode("第1集"));
        DanmakuPipeline &danmaku = *DanmakuPipeline::of(state);
        {
            QQuickView view;
            auto *layer = new DanmakuLayer(view.contentItem());
            layer->setSize(QSizeF(640, 360));
            layer->setPlayer(&state);
        }
        // The handle itself is still set after the view took the layer with it, so a null check
        // does not tell whether a renderer is alive; isRunning() does.
        QVERIFY(danmaku.renderer());
        danmaku.renderer()->addItem(DanmakuContentItem{QStringLiteral("无")});
        QVERIFY(!danmaku.renderer()->isRunning());
    }
};

QTEST_MAIN(TestDanmakuLayer)
#include "tst_danmaku_layer.moc"
