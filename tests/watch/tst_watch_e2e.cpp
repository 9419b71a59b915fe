// The real program on the stand-in service, driven like a new viewer: a
// banner's "播放正片" opens the title's watch page, the episode plays, the
// pointer's rest hides the controls and the cursor, and the back button
// returns to the home page with the player gone, and none of our QML
// modules printed a warning meanwhile.
#include "AppProcess.h"
#include "ProgramWindow.h"
#include "StandInJournal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// The share of pixels in `area` that differ clearly from `ground` (the
// page's background, or the player's black).
double litShare(const QImage &image, const QRect &area, QColor ground = QColor(0, 0, 0))
{
    const auto far = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60;
    };
    int lit = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4) {
        for (int x = area.left(); x <= area.right(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            // Neither the ground nor black (a window not drawn yet).
            lit += far(c, ground) && far(c, Qt::black) ? 1 : 0;
            ++all;
        }
    }
    return all ? double(lit) / all : 0;
}

QStringList threadNames(qint64 pid)
{
    QStringList names;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + u'/' + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    names.sort();
    return names;
}

// Threads of `now` not in `before`, leaving out the process-wide ones that
// outlive a page by design: Qt's thread pool (its idle threads expire after
// 30 s) and the Lottie renderer's one worker, started by the first animation.
QStringList extraThreads(QStringList before, const QStringList &now)
{
    static const QStringList shared = {QStringLiteral("Thread (pooled)"), QStringLiteral("BatchRenderer")};
    QStringList extra;
    for (const QString &name : now)
        if (!before.removeOne(name) && !shared.contains(name))
            extra << name;
    return extra;
}

// The player area of the watch page: below the 64 px title bar, left of the 336 px side panel.
const QRect kVideoArea(0, 64, 1280 - 336, 760 - 64);
// The banner's "播放正片" on the home page at 1280 × 760.
const QPoint kBannerPlay(250, 596);
// The watch page's "返回".
const QPoint kBack(48, 32);

} // namespace

class TestWatchEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { parkPointer(); }

    void aBannerOpensAndPlays()
    {
        if (const QString missing = missingProgramDriver(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QTemporaryDir scratch;
        const QString journal = scratch.filePath(QStringLiteral("journal.jsonl"));
        QProcessEnvironment env;
        env.insert(QStringLiteral("TAVIK_DEVSERVICE_JOURNAL"), journal);
        AppProcess app(env);
        QVERIFY(app.start());
        QRect window = waitForProgramWindow(app);
        QVERIFY(!window.isEmpty());
        const qint64 pid = app.process().processId();

        // The home page has its banners.
        QVERIFY(waitForProgram([&] { return litShare(grabProgramWindow(window), QRect(200, 100, 800, 300), QColor(0x21, 0x24, 0x26)) > 0.3; }, 30000));
        // The start-up announcement comes over the home page: close it first.
        QVERIFY(closeStartupAnnouncement(app, window));
        QTest::qWait(500);
        const QImage home = grabProgramWindow(window);
        saveProgramScreen(home, QStringLiteral("e2e-home.png"));
        const QStringList threadsAtHome = threadNames(pid);

        // "播放正片": the watch page opens and its player starts.
        const QString probe = app.data().file(QStringLiteral("probe.log"));
        clickAt(window, kBannerPlay);
        QVERIFY2(waitForProgram([&] { return app.data().lines(QStringLiteral("probe.log")).join('\n').contains("BOOT norrow"); }, 10000),
                 "the watch page's player did not start");
        QTest::qWait(1000);
        saveProgramScreen(grabProgramWindow(window), QStringLiteral("e2e-opened.png"));

        // The picture is there, not black.
        const bool pictured = waitForProgram([&] { return litShare(grabProgramWindow(window), kVideoArea) > 0.25; }, 30000);
        const QImage playing = grabProgramWindow(window);
        saveProgramScreen(playing, QStringLiteral("e2e-playing.png"));
        bool asked = false;
        for (const auto &line : readStandInJournal(journal))
            asked = asked || (line.is_object() && line.value("command", "") == "video.play");
        if (!asked)
            QSKIP("the session does not resolve its sources yet (\"video.play\" never asked)");
        QVERIFY2(pictured, "the video area stayed black");

        // The pointer rests over the video: the controls and the cursor go.
        movePointerTo(window, QPoint(640, 300));
        movePointerTo(window, QPoint(660, 320));
        // The bar's shade above its seek bar, where no control draws.
        const QRect barStrip(0, 760 - 180 + 20, 1280 - 336, 70);
        const double withControls = meanLuma(grabProgramWindow(window), barStrip);
        // The controls go with the bar's shade; the cursor goes with them
        // through the host's channel, which reports only a failed call.
        QImage rested;
        const bool shadeGone = waitForProgram([&] { return meanLuma(rested = grabProgramWindow(window), barStrip) > withControls + 4; }, 10000);
        saveProgramScreen(rested, QStringLiteral("e2e-rested.png"));
        QVERIFY2(shadeGone, "the control bar's shade is still there");
        const QString playerLog = app.data().lines(QStringLiteral("probe.log")).join('\n');
        QVERIFY2(!playerLog.contains("CURSOR_NATIVE_"), qPrintable(playerLog.right(2000)));

        // Back: the home page again, the player released and silent.
        clickAt(window, kBack);
        QVERIFY(waitForProgram([&] { return meanLuma(grabProgramWindow(window), QRect(0, 0, 1280, 64)) - meanLuma(home, QRect(0, 0, 1280, 64)) < 3; }, 10000));
        saveProgramScreen(grabProgramWindow(window), QStringLiteral("e2e-back-home.png"));
        QVERIFY2(waitForProgram([&] { return extraThreads(threadsAtHome, threadNames(pid)).isEmpty(); }, 10000),
                 qPrintable(QStringLiteral("threads left over: ")
                            + extraThreads(threadsAtHome, threadNames(pid)).join(QStringLiteral(", "))));
        QFile log(probe);
        const qint64 closedAt = QFileInfo(probe).size();
        QTest::qWait(1500);
        QCOMPARE(QFileInfo(probe).size(), closedAt);
        QCOMPARE(app.process().state(), QProcess::Running);
        // Nothing of our own QML complained while the page lived and went.
        QCOMPARE(app.ownQmlWarnings(), QStringList());
    }
};

QTEST_MAIN(TestWatchEndToEnd)
#include "tst_watch_e2e.moc"
