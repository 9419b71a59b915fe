// The control bar's popovers in the real program on the stand-in service:
// a banner opens a title's watch page, and hovering each of the bar's
// menus (quality, speed, enhancement, settings, volume) over the playing
// video shows its panel above it. Each open panel is saved as a screen.
#include "AppProcess.h"
#include "ProgramWindow.h"

#include <QImage>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// Mean of the absolute grey differences of two pictures over `area`.
double changed(const QImage &a, const QImage &b, const QRect &area)
{
    double sum = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            ++n;
        }
    }
    return n ? sum / n : 0;
}

// The banner's "播放正片" on the home page at 1280 × 760.
const QPoint kBannerPlay(250, 596);
// The control row's middle line, at the bottom of the player.
constexpr int kRowY = 738;

} // namespace

class TestControlBarEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { parkPointer(); }

    void menusOpenOverThePlayingVideo()
    {
        if (const QString missing = missingProgramDriver(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        AppProcess app;
        QVERIFY(app.start());
        QRect window = waitForProgramWindow(app);
        QVERIFY(!window.isEmpty());
        QVERIFY(closeStartupAnnouncement(app, window));
        QTest::qWait(500);
        clickAt(window, kBannerPlay);
        QVERIFY2(waitForProgram([&] { return app.data().lines(QStringLiteral("probe.log")).join('\n').contains("BOOT norrow"); }, 10000),
                 "the watch page's player did not start");
        QTest::qWait(3000);

        struct Menu {
            const char *name;
            // Right to left from the row's end at 932: full screen, volume,
            // the gear, then the enhancement, speed and quality labels.
            int x;
            int panelWidth;
        };
        const Menu menus[] = {{"volume", 878, 54}, {"settings", 842, 276}, {"enhance", 788, 112},
                              {"speed", 730, 96}, {"quality", 664, 144}};
        QStringList closed;
        for (const Menu &menu : menus) {
            // The pointer on the video first: the controls show, no panel.
            movePointerTo(window, QPoint(400, 400));
            movePointerTo(window, QPoint(420, 410));
            QTest::qWait(400);
            const QImage before = grabProgramWindow(window);
            movePointerTo(window, QPoint(menu.x, kRowY));
            // The lower part of the panel's box, 8 to 10 px above the row.
            const QRect above(menu.x - menu.panelWidth / 2 + 6, kRowY - 18 - 40, menu.panelWidth - 12, 28);
            QImage shown;
            const bool opened =
                waitForProgram([&] { return changed(before, shown = grabProgramWindow(window), above) > 6; }, 5000);
            QTest::qWait(300);
            saveProgramScreen(grabProgramWindow(window), QStringLiteral("e2e-menu-%1.png").arg(menu.name));
            if (!opened)
                closed << menu.name;
        }
        QVERIFY2(closed.isEmpty(), qPrintable(QStringLiteral("no panel above: ") + closed.join(u',')));
    }
};

QTEST_MAIN(TestControlBarEndToEnd)
#include "tst_control_bar_e2e.moc"
