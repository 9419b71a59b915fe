// The first-frame watch of the video surface and the picture's box, in virtual time.
#include "FakeClock.h"
#include "FakeMediaPlayer.h"
#include "VideoController.h"
#include "VideoFit.h"
#include "VideoSurfaceState.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tavik;
using namespace std::chrono_literals;

namespace {
std::shared_ptr<media::VideoController> makeController()
{
    // Each call builds a new player and controller, so two controllers in one test share no
    // first-frame state.
    return std::make_shared<media::VideoController>(std::make_shared<test::FakeMediaPlayer>(), true, QSizeF(2, 2));
}
} // namespace

// The watch tests step the clock by hand, so the 12 s limit is checked to the millisecond without
// real waiting. The picture's box is a plain calculation and needs no clock.
class TestVideoSurfaceState : public QObject {
    Q_OBJECT
private slots:
    void firstFrameInTime()
    {
        test::VirtualTime time;
        auto c = makeController();
        // Declared after the controller, so it is destroyed first: it is given only a raw pointer,
        // and the shared pointer above keeps the controller alive.
        VideoSurfaceState s;
        QSignalSpy timedOut(&s, &VideoSurfaceState::timedOut);
        s.setController(c.get());
        time.advance(11'999ms);
        QVERIFY(!s.firstFrameShown());
        c->reportFirstFrame();
        QVERIFY(s.firstFrameShown());
        // Now at 21.999 s, well past the limit: the frame must have ended the watch, not merely
        // delayed it.
        time.advance(10s);
        QCOMPARE(timedOut.count(), 0);
    }

    void noFirstFrameTimesOutOnce()
    {
        test::VirtualTime time;
        auto c = makeController();
        VideoSurfaceState s;
        QSignalSpy timedOut(&s, &VideoSurfaceState::timedOut);
        s.setController(c.get());
        time.advance(11'999ms);
        QCOMPARE(timedOut.count(), 0);
        // Exactly 12,000 ms in all, so the limit itself already counts as too late.
        time.advance(1ms);
        QCOMPARE(timedOut.count(), 1);
        // Room for five more limits; a watch that repeated would raise the count.
        time.advance(60s);
        QCOMPARE(timedOut.count(), 1);
        // A frame that comes late still shows the picture.
        c->reportFirstFrame();
        QVERIFY(s.firstFrameShown());
        QCOMPARE(timedOut.count(), 1);
    }

    void newControllerRestartsTheWatch()
    {
        test::VirtualTime time;
        auto first = makeController();
        auto second = makeController();
        VideoSurfaceState s;
        QSignalSpy timedOut(&s, &VideoSurfaceState::timedOut);
        s.setController(first.get());
        first->reportFirstFrame();
        QVERIFY(s.firstFrameShown());

        // The same controller again keeps its state and starts nothing.
        s.setController(first.get());
        QVERIFY(s.firstFrameShown());

        // The second watch starts at 5 s, so it is due at 17 s. A deadline still counted from the
        // first controller would fall at 12 s, inside the 11 s step below.
        time.advance(5s);
        s.setController(second.get());
        QVERIFY(!s.firstFrameShown());
        // If this were still heard, it would end the second watch and the timeout expected below
        // would never come.
        first->reportFirstFrame(); // the old controller no longer counts
        time.advance(11s);
        QCOMPARE(timedOut.count(), 0);
        time.advance(1s);
        QCOMPARE(timedOut.count(), 1);
    }

    void controllerThatGoesAwayCountsAsFailure()
    {
        test::VirtualTime time;
        auto c = makeController();
        VideoSurfaceState s;
        QSignalSpy timedOut(&s, &VideoSurfaceState::timedOut);
        s.setController(c.get());
        c->dispose();
        // No time has passed: disposal reports the failure at once, and the limit passing later
        // must not report it again.
        QCOMPARE(timedOut.count(), 1);
        time.advance(20s);
        QCOMPARE(timedOut.count(), 1);
    }

    void alreadyRenderedControllerIsShownAtOnce()
    {
        test::VirtualTime time;
        auto c = makeController();
        // Reported before the surface is attached, so setController has to read the controller's
        // state, not wait for a signal.
        c->reportFirstFrame();
        VideoSurfaceState s;
        s.setController(c.get());
        QVERIFY(s.firstFrameShown());
    }

    void pictureBox_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("texture");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRectF>("box");
        const QSizeF area(800, 450);
        // Without a usable picture the box is 1 × 1 in the middle of the area: (800 - 1) / 2 =
        // 399.5 and (450 - 1) / 2 = 224.5.
        QTest::newRow("before first frame") << false << true << QRectF(0, 0, 1920, 1080) << QRectF(399.5, 224.5, 1, 1);
        QTest::newRow("no texture") << true << false << QRectF(0, 0, 1920, 1080) << QRectF(399.5, 224.5, 1, 1);
        QTest::newRow("2x2 start size") << true << true << QRectF(0, 0, 2, 2) << QRectF(399.5, 224.5, 1, 1);
        QTest::newRow("no rectangle") << true << true << QRectF() << QRectF(399.5, 224.5, 1, 1);
        QTest::newRow("same aspect") << true << true << QRectF(0, 0, 1920, 1080) << QRectF(0, 0, 800, 450);
        // The smaller scale wins: 450 / 480 = 0.9375 against 800 / 640 = 1.25, giving 600 × 450
        // with 100 left on each side.
        QTest::newRow("4:3 pillarboxed") << true << true << QRectF(0, 0, 640, 480) << QRectF(100, 0, 600, 450);
        // Here the width limits: 800 / 1600 = 0.5 gives 800 × 200, with 125 above and below.
        QTest::newRow("wide letterboxed") << true << true << QRectF(0, 0, 1600, 400) << QRectF(0, 125, 800, 200);
    }
    void pictureBox()
    {
        QFETCH(bool, shown);
        QFETCH(bool, texture);
        QFETCH(QRectF, rect);
        QFETCH(QRectF, box);
        // A default QRectF is null, so the "no rectangle" row reaches videoBox as an empty
        // optional.
        const std::optional<QRectF> r = rect.isNull() ? std::nullopt : std::optional<QRectF>(rect);
        QCOMPARE(videoBox(shown, texture ? std::optional<qint64>(7) : std::nullopt, r, QSizeF(800, 450)), box);
    }
};

QTEST_GUILESS_MAIN(TestVideoSurfaceState)
#include "tst_video_surface_state.moc"
