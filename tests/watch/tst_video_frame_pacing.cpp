// When a new picture waits for the window's next frame and when it asks for
// a frame of its own, from the frames the window drew before it.
#include "VideoFramePacing.h"

#include <QtTest>
#include <vector>

using namespace tavik;
using Micros = std::chrono::microseconds;

Q_DECLARE_METATYPE(std::vector<int>)

class TestVideoFramePacing : public QObject {
    Q_OBJECT
private slots:
    void framesRunning_data()
    {
        QTest::addColumn<std::vector<int>>("frames"); // start of each frame, in microseconds
        QTest::addColumn<int>("picture");             // when the picture comes
        QTest::addColumn<bool>("running");
        // 60 Hz display: 16,666 us; the limit is 25,000 us.
        QTest::newRow("no frame yet") << std::vector<int>{} << 1000 << false;
        QTest::newRow("one frame only") << std::vector<int>{0} << 5000 << false;
        QTest::newRow("comments moving, picture between frames")
            << std::vector<int>{0, 16666, 33333} << 40000 << true;
        QTest::newRow("a late frame still counts") << std::vector<int>{0, 24000} << 48000 << true;
        QTest::newRow("clip alone at 30 fps: a frame per picture")
            << std::vector<int>{0, 33333, 66666} << 99999 << false;
        QTest::newRow("frames stopped a while ago") << std::vector<int>{0, 16666, 33333} << 60000 << false;
        QTest::newRow("a pause between, then one frame")
            << std::vector<int>{0, 16666, 500000} << 505000 << false;
    }
    void framesRunning()
    {
        QFETCH(std::vector<int>, frames);
        QFETCH(int, picture);
        QFETCH(bool, running);
        VideoFramePacing pacing(Micros(16666));
        for (int at : frames)
            pacing.frameStarted(Micros(at));
        QCOMPARE(pacing.framesRunning(Micros(picture)), running);
    }

    // A display of another rate moves the limit with it.
    void intervalFollowsTheDisplay()
    {
        VideoFramePacing pacing(Micros(16666));
        pacing.frameStarted(Micros(0));
        pacing.frameStarted(Micros(33333));
        QVERIFY(!pacing.framesRunning(Micros(40000)));
        pacing.setDisplayInterval(Micros(33333)); // a 30 Hz display
        QVERIFY(pacing.framesRunning(Micros(40000)));
    }
};

QTEST_APPLESS_MAIN(TestVideoFramePacing)
#include "tst_video_frame_pacing.moc"
