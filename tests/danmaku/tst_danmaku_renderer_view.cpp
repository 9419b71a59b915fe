/*
 * Draws comments in a real 640 by 360 window and judges the result from grabbed pixels. Each test
 * gets its own virtual clock, view and renderer from init, adds comments through the renderer's
 * handle, waits until the renderer's statistics or item fields show the work is done, and only
 * then grabs. The black background lets a probe tell drawn from empty areas. Time moves only when
 * a test advances the clock, while the QTRY waits let real frames run.
 */
#include "FakeClock.h"
#include "ScreenShots.h"
#include "danmaku/DanmakuRenderer.h"

#include <QFontDatabase>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

using namespace tavik;

namespace {

// A fixed family and size make widths predictable: a full-width character takes about 24 px, so
// four take about 96. A cap of 0 leaves no frame out, so an advance of the clock shows on the next
// one.
DanmakuRenderOptions fixedFontOptions()
{
    DanmakuRenderOptions o;
    o.fontFamily = QStringLiteral("Noto Sans CJK SC");
    o.fontSize = 24;
    o.fontWeightIndex = 3;
    o.strokeWidth = 2;
    o.lineHeight = 1.45;
    o.fpsCap = 0;
    return o;
}

DanmakuContentItem comment(const QString &text, DanmakuItemType type, QRgb color = 0xFFFFFFFF, bool self = false)
{
    DanmakuContentItem item;
    item.text = text;
    item.type = type;
    item.color = color;
    item.selfSend = self;
    return item;
}

// brightest is the largest channel value found, so 0 proves an area black. bright counts
// near-white pixels and green those in the frame colour.
struct Probe {
    int brightest = 0;
    int bright = 0;
    int green = 0;
};

// Counts what lies in `rect` of the grabbed window.
Probe probe(const QImage &image, const QRect &rect)
{
    // QRect's right and bottom edges are inclusive, hence <=. The rectangle must lie inside the
    // image, and the tests pass window coordinates as pixel positions, which agree at a device
    // pixel ratio of 1.
    Probe p;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            const int v = qMax(qRed(c), qMax(qGreen(c), qBlue(c)));
            p.brightest = qMax(p.brightest, v);
            if (qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200)
                ++p.bright;
            // The frame colour #4CAF50 is 76, 175, 80 and passes; white and yellow text fail on
            // their red channel.
            if (qGreen(c) > 140 && qRed(c) < 110 && qBlue(c) < 110)
                ++p.green;
        }
    }
    return p;
}

} // namespace

// The renderer in a real window: what a viewer sees of drawn comments.
class TestDanmakuRendererView : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The virtual clock is set up before the renderer exists and outlives it: cleanup drops
        // the view, and with it the renderer parented to its content item, before the clock.
        m_time = std::make_unique<test::VirtualTime>();
        m_view = std::make_unique<QQuickView>();
        m_view->setColor(Qt::black);
        m_view->resize(640, 360);
        m_renderer = new DanmakuRenderer(m_view->contentItem());
        m_renderer->setSize(QSizeF(640, 360));
        m_renderer->setOptions(fixedFontOptions());
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void cleanup()
    {
        m_view.reset();
        m_time.reset();
    }

    void topCommentIsDrawnCentredWithOutline()
    {
        // The width range and pixel counts below hold for this font; with a substitute they would
        // fail for reasons that have nothing to do with drawing.
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")));
        m_renderer->handle()->addItem(comment(QStringLiteral("弹幕测试"), DanmakuItemType::top));
        const DanmakuItem &item = m_renderer->rendererState().staticItems().front();
        QVERIFY(item.width > 90 && item.width < 110);
        // Waits until the picture has been uploaded as a texture, so the grab cannot come before
        // the comment is ready to draw.
        QTRY_VERIFY(m_renderer->stats().texturesUploaded >= 1);
        const QImage shot = m_view->grabWindow();
        test::saveDanmakuShot(shot, QStringLiteral("danmaku-top"));
        const QRect area(qRound(item.xPos), 0, qRound(item.width), qRound(item.height));
        QCOMPARE(item.xPos + item.width / 2, 320.0);
        const Probe inside = probe(shot, area);
        QVERIFY2(inside.bright > 60, qPrintable(QString::number(inside.bright)));
        // Nothing drawn beside it or below its lane.
        QCOMPARE(probe(shot, QRect(0, 0, area.left() - 2, 40)).brightest, 0);
        QCOMPARE(probe(shot, QRect(0, 60, 640, 300)).brightest, 0);
    }

    void scrollCommentMovesWithRendererTime()
    {
        m_renderer->handle()->addItem(comment(QStringLiteral("滚动的弹幕"), DanmakuItemType::scroll));
        const DanmakuItem &item = m_renderer->rendererState().scrollItems().front();
        // The item's own time starts when it is first ticked. Advancing the clock before that
        // would not count towards its way across the window.
        QTRY_VERIFY(item.drawTick.has_value());
        // Half the way: W − (W + width) / 2.
        m_time->clock().advance(std::chrono::milliseconds(5000));
        QTRY_VERIFY(item.xPos < 600);
        m_renderer->handle()->pause();
        const double x = item.xPos;
        // Five seconds are half the scroll time. A width of 120, for example, gives 640 - 760 ×
        // 0.5 = 260.
        QCOMPARE(x, 640 - (640 + item.width) * 0.5);
        // Renderer time stands still while paused: later time and the frames
        // drawn after it move nothing.
        m_time->clock().advance(std::chrono::milliseconds(2000));
        // Waiting for swapped frames proves that painting went on while paused; without them an
        // unchanged position would only show that nothing had run.
        QSignalSpy frames(m_view.get(), &QQuickWindow::frameSwapped);
        for (int frame = 1; frame <= 2; ++frame) {
            m_view->update();
            QTRY_VERIFY(frames.count() >= frame);
        }
        QCOMPARE(item.xPos, x);
        const QImage shot = m_view->grabWindow();
        const QRect area(qRound(x), 0, qRound(item.width), qRound(item.height));
        QVERIFY(probe(shot, area).bright > 60);
        QCOMPARE(probe(shot, QRect(0, 0, area.left() - 2, 40)).brightest, 0);
        QCOMPARE(probe(shot, QRect(area.right() + 3, 0, 640 - area.right() - 3, 40)).brightest, 0);
    }

    void ownCommentHasGreenFrame()
    {
        m_renderer->handle()->addItem(comment(QStringLiteral("我发的"), DanmakuItemType::top, 0xFFFFFF00, true));
        QTRY_VERIFY(m_renderer->stats().texturesUploaded >= 1);
        const DanmakuItem &item = m_renderer->rendererState().staticItems().front();
        const QImage shot = m_view->grabWindow();
        test::saveDanmakuShot(shot, QStringLiteral("danmaku-own"));
        const int left = qRound(item.xPos);
        // One-pixel columns at the left and right edges are probed, leaving out two rows at each
        // end. The text is yellow, so its red channel keeps it out of the green count.
        QVERIFY(probe(shot, QRect(left, 2, 1, qRound(item.height) - 4)).green > 10);
        QVERIFY(probe(shot, QRect(left + qRound(item.width) - 1, 2, 1, qRound(item.height) - 4)).green > 10);
    }

    void layerOpacity()
    {
        DanmakuRenderOptions half = fixedFontOptions();
        half.opacity = 0.5;
        m_renderer->setOptions(half);
        m_renderer->handle()->addItem(comment(QStringLiteral("半透明"), DanmakuItemType::top));
        QTRY_VERIFY(m_renderer->stats().texturesUploaded >= 1);
        const DanmakuItem &item = m_renderer->rendererState().staticItems().front();
        const QImage shot = m_view->grabWindow();
        const Probe p = probe(shot, QRect(qRound(item.xPos), 0, qRound(item.width), qRound(item.height)));
        // White at half opacity over black gives about 127; the range leaves room for rounding and
        // blending.
        QVERIFY2(p.brightest > 110 && p.brightest < 145, qPrintable(QString::number(p.brightest)));
    }

    // A font change drops every picture; until they are rebuilt (after
    // frames, which never come here) the items are drawn from their texts,
    // in the new size.
    void itemWithoutPictureIsDrawnFromText()
    {
        delete m_renderer;
        DanmakuRendererEnv env;
        // Callbacks are kept and never run, so the rebuild after the font change cannot happen.
        // The first picture still appears, because adding an item does not wait for a callback.
        env.afterNextFrame = [this](std::function<void()> fn) { m_heldCallbacks.push_back(std::move(fn)); };
        m_renderer = new DanmakuRenderer(std::move(env), m_view->contentItem());
        m_renderer->setSize(QSizeF(640, 360));
        m_renderer->setOptions(fixedFontOptions());
        m_renderer->handle()->addItem(comment(QStringLiteral("弹幕测试"), DanmakuItemType::top));
        QTRY_VERIFY(m_renderer->stats().texturesUploaded >= 1);
        DanmakuRenderOptions bigger = fixedFontOptions();
        bigger.fontSize = 36;
        m_renderer->setOptions(bigger);
        const DanmakuItem &item = m_renderer->rendererState().staticItems().front();
        QVERIFY(!item.hasPicture());
        // Four characters at 36 px take about 144, so the item was measured again although it has
        // no picture.
        QVERIFY(item.width > 140);
        QTRY_VERIFY(m_renderer->stats().textLayerPaints >= 1);
        const QImage shot = m_view->grabWindow();
        test::saveDanmakuShot(shot, QStringLiteral("danmaku-text-fallback"));
        const QRect area(qRound(item.xPos), 0, qRound(item.width), qRound(item.height));
        QVERIFY2(probe(shot, area).bright > 100, qPrintable(QString::number(probe(shot, area).bright)));
        // The old, smaller picture is not shown beside it.
        QCOMPARE(probe(shot, QRect(0, 0, area.left() - 2, 60)).brightest, 0);
        QCOMPARE(probe(shot, QRect(0, area.bottom() + 4, 640, 360 - area.bottom() - 4)).brightest, 0);
        // The held functions belong to this test's renderer, so they are dropped here without
        // being run and do not stay in the fixture for later tests.
        m_heldCallbacks.clear();
    }

    void goneViewIgnoresItsHandle()
    {
        // The handle is taken before the renderer is deleted and stays usable: adding and resuming
        // must do nothing harmful, and it reports that it is not running. The view remains, so
        // cleanup works as usual.
        auto handle = m_renderer->handle();
        delete m_renderer;
        handle->addItem(comment(QStringLiteral("无"), DanmakuItemType::scroll));
        handle->resume();
        QVERIFY(!handle->isRunning());
    }

private:
    std::unique_ptr<test::VirtualTime> m_time;
    std::unique_ptr<QQuickView> m_view;
    DanmakuRenderer *m_renderer = nullptr;
    std::vector<std::function<void()>> m_heldCallbacks;
};

QTEST_MAIN(TestDanmakuRendererView)
#include "tst_danmaku_renderer_view.moc"
