// The real program on the stand-in service: the watch page's fullscreen
// button fills the screen with the player alone, Escape brings the page
// back, and the letter f toggles as the button does.
#include "AppProcess.h"
#include "ProgramWindow.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// The banner's "播放正片" on the home page at 1280 × 760.
const QPoint kBannerPlay(250, 596);
// The control bar's fullscreen button: the last of the row, 12 px from the
// player's right edge (the side panel takes 336 px), the row 4 px above the bottom.
const QPoint kFullscreenButton(1280 - 336 - 12 - 18, 760 - 4 - 18);

QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

int countLines(AppProcess &app, const QString &start)
{
    int n = 0;
    for (const QString &line : app.data().lines(QStringLiteral("probe.log")))
        n += line.contains(start) ? 1 : 0;
    return n;
}

void pressKey(const QString &key)
{
    xdotool({"key", "--clearmodifiers", key});
}

} // namespace

class TestFullscreenEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { parkPointer(); }

    void buttonEscapeAndKey()
    {
        if (const QString missing = missingProgramDriver(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        AppProcess app;
        QVERIFY(app.start());
        QRect window = waitForProgramWindow(app);
        QVERIFY(!window.isEmpty());
        const qint64 pid = app.process().processId();
        QVERIFY(closeStartupAnnouncement(app, window));
        QTest::qWait(500);

        clickAt(window, kBannerPlay);
        QVERIFY2(waitForProgram([&] { return countLines(app, "BOOT norrow") > 0; }, 10000),
                 "the watch page's player did not start");
        QTest::qWait(1500);
        // The pointer over the player brings the controls up.
        movePointerTo(window, QPoint(400, 300));
        movePointerTo(window, QPoint(420, 320));
        QTest::qWait(300);
        saveProgramScreen(grabProgramWindow(window), QStringLiteral("e2e-fullscreen-before.png"));

        clickAt(window, kFullscreenButton);
        const bool entered = waitForProgram([&] { return countLines(app, "FULLSCREEN_SET requested=true") == 1; }, 10000);
        QTest::qWait(800);
        const QImage full = grabScreen();
        saveProgramScreen(full, QStringLiteral("e2e-fullscreen.png"));
        QVERIFY2(entered, qPrintable(app.data().lines(QStringLiteral("probe.log")).join('\n')));
        QVERIFY(waitForProgram([&] { return countLines(app, "ui 已进入全屏") == 1; }, 3000));

        pressKey(QStringLiteral("Escape"));
        QVERIFY2(waitForProgram([&] { return countLines(app, "FULLSCREEN_SET requested=false") == 1; }, 10000),
                 "Escape did not leave fullscreen");
        QVERIFY(waitForProgram([&] { return !(window = findProgramWindow(pid)).isEmpty(); }, 5000));
        QTest::qWait(800);
        saveProgramScreen(grabProgramWindow(window), QStringLiteral("e2e-fullscreen-left.png"));

        // f enters and leaves as the button does.
        movePointerTo(window, QPoint(400, 300));
        pressKey(QStringLiteral("f"));
        QVERIFY(waitForProgram([&] { return countLines(app, "FULLSCREEN_SET requested=true") == 2; }, 10000));
        QTest::qWait(500);
        pressKey(QStringLiteral("f"));
        QVERIFY(waitForProgram([&] { return countLines(app, "FULLSCREEN_SET requested=false") == 2; }, 10000));
        QCOMPARE(app.process().state(), QProcess::Running);
    }
};

QTEST_MAIN(TestFullscreenEndToEnd)
#include "tst_fullscreen_e2e.moc"
