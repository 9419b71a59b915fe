// The real program on the stand-in service, driven like a new viewer: a
// banner's "播放正片" opens the title's watch page, the episode plays, the
// pointer's rest hides the controls and the cursor, and the back button
// returns to the home page with the player gone, and none of our QML
// modules printed a warning meanwhile; and the keys keep working after a
// dialog and after a page above.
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
// On the watch page at 1280 × 760: the info row's "反馈", the feedback
// dialog's ✕, the side panel's "为你推荐" tab and its first title.
const QPoint kFeedback(1011, 222);
const QPoint kFeedbackClose(871, 228);
const QPoint kRecommendsTab(1223, 86);
const QPoint kFirstRecommendation(1036, 214);
// The episode grid of the side panel: still while the video plays.
const QRect kEpisodeGrid(970, 400, 290, 160);
// The title bar's title.
const QRect kTitleArea(100, 14, 300, 36);

// The player log's lines from `from` on, without their stamps.
QStringList probeLinesFrom(AppProcess &app, qsizetype from)
{
    QStringList out;
    for (const QString &line : app.data().lines(QStringLiteral("probe.log")).mid(from))
        out << line.section(u' ', 1);
    return out;
}

// Presses `key` on the display's keyboard and waits for the player log to
// say `line` after the lines there were before. A toast ("ui …") may be held
// behind a failure that stays up (this display has no sound device, so the
// audio failure can be on screen): the held toast is logged as such, and the
// key did its work all the same.
bool keySays(AppProcess &app, const QString &key, const QString &line)
{
    const qsizetype from = app.data().lines(QStringLiteral("probe.log")).size();
    const QString held = line.startsWith(QStringLiteral("ui ")) ? QStringLiteral("TOAST_HELD ") + line.mid(3) : line;
    xdotool({"key", key});
    return waitForProgram([&] {
        const QStringList lines = probeLinesFrom(app, from);
        return lines.contains(line) || lines.contains(held);
    }, 5000);
}

// How much `area` differs between two pictures: the mean difference of
// the grey levels, pixel by pixel.
double difference(const QImage &a, const QImage &b, const QRect &area)
{
    double sum = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            ++n;
        }
    }
    return n ? sum / n : 0;
}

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

    // The keys after a dialog and after a page above, pressed on the
    // display's keyboard: once the feedback dialog is closed by its ✕, and
    // once the viewer is back from a recommended title, → seeks and Space
    // plays or pauses, with no press on the player first. Back from the
    // title, the page is paused where it was left.
    void keysAfterADialogAndAPageAbove()
    {
        if (const QString missing = missingProgramDriver(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        AppProcess app;
        QVERIFY(app.start());
        const QRect window = waitForProgramWindow(app);
        QVERIFY(!window.isEmpty());
        QVERIFY(waitForProgram([&] { return litShare(grabProgramWindow(window), QRect(200, 100, 800, 300), QColor(0x21, 0x24, 0x26)) > 0.3; }, 30000));
        QVERIFY(closeStartupAnnouncement(app, window));
        QTest::qWait(500);
        const auto opened = [&] { return probeLinesFrom(app, 0).contains(QStringLiteral("open ok")); };
        clickAt(window, kBannerPlay);
        QVERIFY2(waitForProgram(opened, 30000), "the watch page did not open its episode");
        const QString request = probeLinesFrom(app, 0).filter(QStringLiteral("PLAYBACK_REQUEST ")).value(0);
        QVERIFY(!request.isEmpty());
        QTest::qWait(500);
        const QImage page = grabProgramWindow(window);

        // The feedback dialog dims the page; its ✕ closes it.
        clickAt(window, kFeedback);
        QVERIFY2(waitForProgram([&] { return meanLuma(grabProgramWindow(window), kEpisodeGrid) < 0.8 * meanLuma(page, kEpisodeGrid); }, 5000),
                 "the feedback dialog did not open");
        clickAt(window, kFeedbackClose);
        QVERIFY2(waitForProgram([&] { return difference(grabProgramWindow(window), page, kEpisodeGrid) < 3; }, 5000),
                 "the feedback dialog did not close");
        parkPointer();
        QVERIFY2(keySays(app, QStringLiteral("Right"), QStringLiteral("ui 已快进 5 秒")), "→ did not seek after the dialog");
        QVERIFY2(keySays(app, QStringLiteral("space"), QStringLiteral("playing=false")), "Space did not pause after the dialog");
        QVERIFY(keySays(app, QStringLiteral("space"), QStringLiteral("playing=true")));

        // A recommended title opens above the page; "返回" comes back to it.
        clickAt(window, kRecommendsTab);
        QTest::qWait(1500);
        clickAt(window, kFirstRecommendation);
        QVERIFY2(waitForProgram([&] {
                     const QStringList lines = probeLinesFrom(app, 0);
                     const QStringList requests = lines.filter(QStringLiteral("PLAYBACK_REQUEST "));
                     return !requests.isEmpty() && requests.last() != request
                            && lines.lastIndexOf(QStringLiteral("open ok")) > lines.lastIndexOf(requests.last());
                 }, 30000),
                 "the recommended title did not open");
        QVERIFY(difference(grabProgramWindow(window), page, kTitleArea) > 4);
        clickAt(window, kBack);
        parkPointer();
        double titleChange = 0;
        QVERIFY2(waitForProgram([&] { return (titleChange = difference(grabProgramWindow(window), page, kTitleArea)) < 1; }, 10000),
                 qPrintable(QStringLiteral("not back on the first page: its title differs by %1").arg(titleChange)));
        QTest::qWait(500);
        QVERIFY2(keySays(app, QStringLiteral("Right"), QStringLiteral("ui 已快进 5 秒")), "→ did not seek after going back");
        // It was left paused: Space plays it, and Space again pauses it.
        QVERIFY2(keySays(app, QStringLiteral("space"), QStringLiteral("playing=true")), "Space did nothing after going back");
        QVERIFY2(keySays(app, QStringLiteral("space"), QStringLiteral("playing=false")), "Space did not pause after going back");
        saveProgramScreen(grabProgramWindow(window), QStringLiteral("e2e-keys-back.png"));
        QCOMPARE(app.ownQmlWarnings(), QStringList());
    }
};

QTEST_MAIN(TestWatchEndToEnd)
#include "tst_watch_e2e.moc"
