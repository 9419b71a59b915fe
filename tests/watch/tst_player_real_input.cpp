// The player under a viewer's real pointer and keyboard (xdotool on the
// test's X display): a press on "续播", on a toast, on the decoding guide, on a
// popover's empty space, on the control row's padding or on the side panel
// stays with what it lands on, and the video keeps playing; an arrow key
// held with the display's own auto-repeat is one hold until its release.
#include "PlayerViewFixture.h"
#include "ProgramWindow.h"
#include "QmlWarnings.h"
#include "RecordingWindowHost.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// Where `local` of `item` lies on the display.
QPoint onScreen(PlayerWindow &w, QQuickItem *item, QPointF local)
{
    return w.window->mapToGlobal(item->mapToScene(local).toPoint());
}

void pointerTo(QPoint at) { xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}); }

void clickOnScreen(QPoint at)
{
    pointerTo(at);
    QTest::qWait(30);
    xdotool({"click", "1"});
}

// The window shown, exposed and holding the keyboard, playing on the fake player.
bool playingAndActive(PlayerWindow &w)
{
    if (!w.view || !QTest::qWaitForWindowExposed(w.window.get()))
        return false;
    w.window->requestActivate();
    if (!QTest::qWaitForWindowActive(w.window.get()) || !w.waitForSettings())
        return false;
    w.play();
    w.player().clearCalls();
    return true;
}

// A press on the bare video toggles play/pause: once it has, every earlier
// press has been handled. The number of pauses asked for before it.
int pausesBeforeBareVideoTap(PlayerWindow &w)
{
    const int before = w.player().callsStartingWith(QStringLiteral("set pause=yes")).size();
    clickOnScreen(onScreen(w, w.playerView(), QPointF(300, 200)));
    if (!QTest::qWaitFor([&] { return w.player().callsStartingWith(QStringLiteral("set pause=yes")).size() > before; }))
        return -1;
    return before;
}

QQuickItem *openByPointer(PlayerWindow &w, const QString &anchorName)
{
    QQuickItem *anchor = w.item(anchorName);
    if (!shows(anchor))
        return nullptr;
    pointerTo(onScreen(w, anchor, QPointF(anchor->width() / 2, anchor->height() / 2)));
    if (!QTest::qWaitFor([&] { return anchor->property("isOpen").toBool(); }))
        return nullptr;
    return overlayItem(w, anchorName + QStringLiteral("-panel"));
}

int toastsSaying(PlayerWindow &w, const QString &text) { return w.logLines(QStringLiteral("ui ") + text).size(); }

} // namespace

class TestPlayerRealInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (const QString missing = missingProgramDriver(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }
    void init() { failOnOwnQmlWarnings(); }
    void cleanup() { parkPointer(); }

    // What lies under the press, by name: an item of the view ("item"), or
    // a popover's panel opened from its anchor ("anchor") and pressed in its
    // top padding, or on an item inside the panel ("inside").
    void pressesStayWithWhatTheyLandOn_data()
    {
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QPointF>("at");
        const QPointF centre(-1, -1);
        QTest::newRow("续播") << "" << "player-resume-prompt-action" << centre;
        QTest::newRow("resume pill text") << "" << "player-resume-prompt" << QPointF(16, 10);
        QTest::newRow("toast") << "" << "player-status-message" << centre;
        QTest::newRow("decoding guide close") << "" << "player-decode-guide-close" << centre;
        QTest::newRow("decoding guide text") << "" << "player-decode-guide" << QPointF(60, 12);
        QTest::newRow("control row padding") << "" << "player-control-row" << QPointF(-6, 18);
        QTest::newRow("quality") << "player-quality-menu" << "" << QPointF();
        QTest::newRow("speed") << "player-speed-menu" << "" << QPointF();
        QTest::newRow("enhancement") << "player-enhance-menu" << "" << QPointF();
        QTest::newRow("settings panel") << "player-settings-menu" << "" << QPointF();
        QTest::newRow("volume") << "player-volume-control" << "" << QPointF();
        QTest::newRow("danmaku style") << "danmaku-style" << "" << QPointF();
        QTest::newRow("danmaku settings") << "danmaku-settings" << "" << QPointF();
        QTest::newRow("渲染帧率 caption") << "danmaku-settings" << "danmaku-fps-caption" << centre;
    }
    void pressesStayWithWhatTheyLandOn()
    {
        QFETCH(QString, anchor);
        QFETCH(QString, item);
        QFETCH(QPointF, at);
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(playingAndActive(w));
        w.state().sharedContext()->ui->resetResumeOffer(32);
        w.state().showResumePrompt();
        w.state().showPlayerToast(QStringLiteral("已切换到 1 倍速"), false);
        w.state().updatePlayerUiState({.decodeGuideAvailable = true, .decodeGuideVisible = true});
        // The overlays take their places in the next frame.
        QSignalSpy swapped(w.window.get(), &QQuickWindow::frameSwapped);
        QVERIFY(swapped.wait());

        QQuickItem *target = nullptr;
        if (!anchor.isEmpty()) {
            QQuickItem *panel = openByPointer(w, anchor);
            QVERIFY2(shows(panel), "the popover did not open under the pointer");
            target = item.isEmpty() ? panel : findItem(panel, item);
            if (item.isEmpty())
                at = QPointF(panel->width() / 2, 2);
        } else {
            target = w.item(item);
        }
        QVERIFY(shows(target));
        if (at == QPointF(-1, -1))
            at = QPointF(target->width() / 2, target->height() / 2);
        clickOnScreen(onScreen(w, target, at));
        if (!anchor.isEmpty())
            QVERIFY2(w.item(anchor)->property("isOpen").toBool(), "a press inside the panel closed it");
        QCOMPARE(pausesBeforeBareVideoTap(w), 0);

        if (item == QStringLiteral("player-resume-prompt-action"))
            QTRY_VERIFY2(w.player().callsStartingWith(QStringLiteral("command seek 32")).size() == 1,
                     qPrintable(w.player().calls().join(u',') + u' ' + w.logLines(QStringLiteral("RESUME")).join(u',')));
        if (item == QStringLiteral("player-decode-guide-close"))
            QVERIFY(!shows(w.item(QStringLiteral("player-decode-guide"))));
    }

    // The side panel lies beside the video: its empty space under the
    // episodes is no press on the video either.
    void sidePanelSpaceIsNotTheVideo()
    {
        RecordingWindowHost host;
        PlayerWindow w(QStringLiteral("第1集"), QSize(1280, 760), QStringLiteral("WatchPageLayout.qml"), &host);
        QVERIFY(playingAndActive(w));
        QQuickItem *panel = w.item(QStringLiteral("watch-side-panel"));
        QVERIFY(shows(panel));
        clickOnScreen(onScreen(w, panel, QPointF(panel->width() / 2, panel->height() - 40)));
        QCOMPARE(pausesBeforeBareVideoTap(w), 0);
    }

    // Held 2.5 s with the display's own auto-repeat: one hold from the
    // press to the release. Backward: one "2x 快退中", paused throughout
    // (1 s steps back meanwhile) and playing again only after the release;
    // forward: one "2x 快进中" at speed 2 until the release, then the
    // viewer's speed again. No tap seek either way.
    void heldArrowIsOneHold_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("during");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("tapToast");
        QTest::newRow("left") << "Left" << "2x 快退中" << "set pause=yes" << "set pause=no" << "已快退";
        QTest::newRow("right") << "Right" << "2x 快进中" << "set speed=2" << "set speed=1" << "已快进";
    }
    void heldArrowIsOneHold()
    {
        QFETCH(QString, key);
        QFETCH(QString, toast);
        QFETCH(QString, during);
        QFETCH(QString, after);
        QFETCH(QString, tapToast);
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(playingAndActive(w));
        QVERIFY(w.item(QStringLiteral("player-shortcuts"))->hasActiveFocus());
        w.player().emitProperty("duration", 600.0);
        w.player().emitProperty("time-pos", 120.0);

        xdotool({"keydown", key});
        // The session's timers run on virtual time: it follows the real
        // time of the hold in small steps, as the repeats come in.
        QElapsedTimer held;
        held.start();
        bool undone = false;
        while (held.elapsed() < 2500) {
            QTest::qWait(10);
            w.time.advance(10ms);
            undone = undone || w.player().callsStartingWith(after).size() > 0;
        }
        const QStringList duringHold = w.player().calls();
        xdotool({"keyup", key});
        QVERIFY(QTest::qWaitFor([&] {
            w.time.advance(10ms);
            return w.player().callsStartingWith(after).size() == 1;
        }));

        QVERIFY2(!undone, qPrintable(QStringLiteral("the hold ended before the release: ") + duringHold.join(u',')));
        QCOMPARE(duringHold.filter(during).size(), 1);
        QCOMPARE(toastsSaying(w, toast), 1);
        QCOMPARE(toastsSaying(w, tapToast), 0);
        QVERIFY(w.session()->notifiers()->toast().message.isEmpty());
    }
};

QTEST_MAIN(TestPlayerRealInput)
#include "tst_player_real_input.moc"
