/*
 * Steps a renderer state by hand through a RendererRig, whose frame callbacks and stopwatch the
 * tests control, and watches when item pictures are built, dropped and built again. Pictures exist
 * as soon as an item is added; a font or pixel-ratio change takes them away, and later frame
 * callbacks restore them in limited portions. Two table-driven tests check the helpers for outline
 * colour and picture size without a rig. The others mostly compare counters from before and after
 * a change, so a reading has to be taken ahead of the call it measures.
 */
#include "RendererRig.h"
#include "danmaku/DanmakuPicture.h"

#include <QtTest>

using namespace tavik;
using tavik::test::RendererRig;

namespace {

// Items live in two lists, scrolling and fixed, so both are walked: 0 means everything is
// prebuilt, and a count equal to the number of items means a change reached them all.
int withoutPicture(const RendererRig &rig)
{
    int n = 0;
    for (const DanmakuItem &item : rig.state->scrollItems())
        n += item.hasPicture() ? 0 : 1;
    for (const DanmakuItem &item : rig.state->staticItems())
        n += item.hasPicture() ? 0 : 1;
    return n;
}

void addScroll(RendererRig &rig, int count)
{
    for (int i = 0; i < count; ++i)
        rig.add(QStringLiteral("弹幕%1").arg(i));
}

} // namespace

// The per-item pictures: their outline, sizes, and the budgeted rebuilds
// after font and pixel-ratio changes.
class TestDanmakuPictureCache : public QObject {
    Q_OBJECT
private slots:
    // A fill at or above the brightness limit gets a black outline, a darker one a white outline.
    // The greys pin the limit: 51 / 255 is exactly 0.2 and still gets black, while 48 / 255 is
    // about 0.188 and gets white.
    void outlineColour_data()
    {
        QTest::addColumn<uint>("fill");
        QTest::addColumn<uint>("outline");
        const uint black = 0xFF000000;
        const uint white = 0xFFFFFFFF;
        QTest::newRow("white") << 0xFFFFFFFFu << black;
        // The swatches are plain RGB values, so full alpha is added before they are used as a
        // fill.
        for (uint swatch : {0xFE0302u, 0xFF7204u, 0xFFFF00u, 0x00CD00u, 0x00BFFFu, 0xCC44CCu})
            QTest::addRow("swatch %06x", swatch) << (0xFF000000u | swatch) << black;
        QTest::newRow("pure red") << 0xFFFF0000u << black;
        QTest::newRow("grey 51 (exactly 0.2)") << 0xFF333333u << black;
        QTest::newRow("pure blue") << 0xFF0000FFu << white;
        QTest::newRow("black") << 0xFF000000u << white;
        QTest::newRow("grey 48") << 0xFF303030u << white;
    }
    void outlineColour()
    {
        QFETCH(uint, fill);
        QFETCH(uint, outline);
        QCOMPARE(uint(danmakuOutlineColor(fill)), outline);
    }

    // Pixel sizes are the logical sizes times the ratio, rounded up: 100.5 by 20.2 gives 101 by
    // 21. Past 8192 the picture shrinks as a whole: 6000 × 2 = 12000 is scaled by 8192 / 12000,
    // which takes the height from 80 to about 54.6, so 55.
    void pictureSizes_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("ratio 1.5") << 1.5 << 200.0 << 30.0 << QSize(300, 45);
        QTest::newRow("longer than 8192 px") << 2.0 << 6000.0 << 40.0 << QSize(8192, 55);
        QTest::newRow("ratio 1") << 1.0 << 100.5 << 20.2 << QSize(101, 21);
    }
    void pictureSizes()
    {
        QFETCH(double, ratio);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QSize, pixels);
        const DanmakuPictureGeometry g = danmakuPictureGeometry(width, height, false, ratio);
        QCOMPARE(g.pixels, pixels);
        QVERIFY(g.pixels.width() <= 8192 && g.pixels.height() <= 8192);
    }

    void ownCommentIsFramedAndWider()
    {
        DanmakuRenderOptions o = RendererRig::plainOptions();
        o.strokeWidth = 2;
        RendererRig rig(o);
        rig.add(QString(10, QLatin1Char('x')), DanmakuItemType::scroll, true);
        const DanmakuItem &item = rig.state->scrollItems().front();
        QCOMPARE(item.width, 106.0);
        QCOMPARE(item.height, 22.0);
        // No frame callback has run yet, so the picture must already be there when add returns.
        QVERIFY(item.hasPicture());
        QCOMPARE(item.picture.size(), QSize(106, 22));
        // The frame is stroked at the edge in #4CAF50; the fake text draws nothing.
        QCOMPARE(item.picture.pixel(0, 11), kDanmakuFrameColor);
        // The middle of the 106 by 22 picture is fully transparent, so the frame is a stroke and
        // not a filled box.
        QCOMPARE(qAlpha(item.picture.pixel(53, 11)), 0);
        // The texts are released once the picture exists.
        QVERIFY(!item.fillText);
    }

    void fontChangeRebuildsEightPerFrame()
    {
        RendererRig rig;
        addScroll(rig, 20);
        QCOMPARE(withoutPicture(rig), 0);
        const qint64 built = rig.state->picturesBuilt();
        const int generation = rig.state->pictureGeneration();
        // Starting from the current options leaves the font size as the only difference, so the
        // dropped pictures can be put down to it.
        DanmakuRenderOptions bigger = rig.state->options();
        bigger.fontSize = 30;
        rig.state->updateRenderOptions(bigger);
        QCOMPARE(withoutPicture(rig), 20);
        // Measured again and lanes recomputed: 45 px lanes, floor(16) - 1.
        QCOMPARE(rig.state->scrollItems().front().height, 30.0);
        QCOMPARE(int(rig.state->laneTops().size()), 15);
        QVERIFY(rig.state->pictureGeneration() > generation);
        QList<int> passes;
        qint64 seen = built;
        // The loop ends when no callback is queued any more. Moving seen forward makes each entry
        // the number of pictures built in that frame alone, so 20 items give 8, 8 and 4.
        while (rig.runFrameCallbacks() > 0) {
            passes << int(rig.state->picturesBuilt() - seen);
            seen = rig.state->picturesBuilt();
        }
        QCOMPARE(passes, (QList<int>{8, 8, 4}));
        QCOMPARE(withoutPicture(rig), 0);
    }

    void passStopsAtItsTimeBudget()
    {
        RendererRig rig;
        // Six items are fewer than the eight one pass may build, so only the time budget can end a
        // pass early here.
        addScroll(rig, 6);
        DanmakuRenderOptions other = rig.state->options();
        other.fontWeightIndex = 6;
        rig.state->updateRenderOptions(other);
        // Each look at the stopwatch shows 700 µs more: two pictures per pass.
        rig.stopwatchStep = 700;
        const qint64 built = rig.state->picturesBuilt();
        QCOMPARE(rig.runFrameCallbacks(), 1);
        QCOMPARE(rig.state->picturesBuilt() - built, 2);
        QCOMPARE(rig.runFrameCallbacks(), 1);
        QCOMPARE(rig.state->picturesBuilt() - built, 4);
    }

    void optionsThatKeepPictures()
    {
        RendererRig rig;
        addScroll(rig, 3);
        DanmakuRenderOptions o = rig.state->options();
        o.opacity = 0.5;
        o.scrollSeconds = 5;
        o.scrollMillis = 5000;
        o.fpsCap = 30;
        o.area = 0.5;
        rig.state->updateRenderOptions(o);
        QCOMPARE(withoutPicture(rig), 0);
        // No callback is queued either: none of these fields touches the pictures, so there is
        // nothing to rebuild.
        QCOMPARE(rig.runFrameCallbacks(), 0);
        QCOMPARE(int(rig.state->laneTops().size()), 12);
        // Only the milliseconds differ: equal options, nothing happens.
        const int scrollNotifies = rig.scrollNotifies;
        // The options already hold 5000 here, so this is the single field that changes, and the
        // equality of the options leaves it out.
        o.scrollMillis = 1;
        rig.state->updateRenderOptions(o);
        QCOMPARE(rig.scrollNotifies, scrollNotifies);
    }

    void fontChangeWhilePausedRedrawsBothLayers()
    {
        RendererRig rig;
        addScroll(rig, 2);
        rig.state->pauseDanmakuRenderer();
        // Both counters are read after the pause, so a repaint caused by pausing itself is not
        // taken for one caused by the font change.
        const int scroll = rig.scrollNotifies;
        const int fixed = rig.fixedNotifies;
        DanmakuRenderOptions o = rig.state->options();
        o.fontSize = 24;
        rig.state->updateRenderOptions(o);
        QVERIFY(rig.scrollNotifies > scroll && rig.fixedNotifies > fixed);
        const int afterChange = rig.scrollNotifies;
        rig.runFrameCallbacks();
        QCOMPARE(withoutPicture(rig), 0);
        // Paused, no tick repaints: the prebuild asks for it.
        QVERIFY(rig.scrollNotifies > afterChange);
    }

    void pixelRatioChangeReleasesTwentyFourPerFrame()
    {
        RendererRig rig;
        addScroll(rig, 23);
        for (int i = 0; i < 23; ++i)
            rig.add(QStringLiteral("顶%1").arg(i), DanmakuItemType::top);
        for (int i = 0; i < 4; ++i)
            rig.add(QStringLiteral("底%1").arg(i), DanmakuItemType::bottom);
        QCOMPARE(int(rig.state->scrollItems().size() + rig.state->staticItems().size()), 50);
        const QSize before = rig.state->scrollItems().front().picture.size();
        rig.state->setPixelRatio(2.0);
        // The first 24 are released inside setPixelRatio, before any frame runs. The next two
        // frames take another 24 and the last 2, which gives 24, 48 and 50.
        QCOMPARE(withoutPicture(rig), 24);
        // The last items go first.
        QVERIFY(rig.state->scrollItems().front().hasPicture());
        QVERIFY(!rig.state->staticItems().back().hasPicture());
        QCOMPARE(rig.runFrameCallbacks(), 1);
        QCOMPARE(withoutPicture(rig), 48);
        QCOMPARE(rig.runFrameCallbacks(), 1);
        QCOMPARE(withoutPicture(rig), 50);
        // Then the prebuild, eight a frame, at the new ratio.
        QCOMPARE(rig.runFrameCallbacks(), 1);
        QCOMPARE(withoutPicture(rig), 42);
        // The first scrolling item is rebuilt in the first prebuild pass, and doubling the ratio
        // doubles its pixel size in both directions.
        QCOMPARE(rig.state->scrollItems().front().picture.size(), before * 2);
    }
};

QTEST_MAIN(TestDanmakuPictureCache)
#include "tst_danmaku_picture_cache.moc"
