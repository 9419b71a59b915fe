// The control bar's popovers in the player view on the scripted fake player:
// hover opens a menu, crossing into its panel keeps it, leaving both closes
// it 120 ms later, a second menu closes the first at once while the controls
// stay; the quality and speed choices; the volume's coalesced changes and
// mute.
#include "PlayerViewFixture.h"
#include "QmlWarnings.h"
#include "playback/session/ViewerAdjustments.h"

#include <QSignalSpy>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// Drives the player view's popovers with pointer moves and clicks, then reads the outcome from QML
// properties, the session's UI state and the calls recorded by the fake player. Each test function
// builds its own PlayerWindow and waits until it is exposed before it moves the pointer. Anchors
// are looked up with item(), panels and their rows with overlayItem(). Effects that need the event
// loop are awaited with the QTRY macros; a plain QVERIFY or QCOMPARE states what must already hold
// at that moment. The volume tests also advance a clock of their own and use volumeCalls() to pick
// the volume changes out of the recorded calls.
QStringList volumeCalls(PlayerWindow &w) { return w.player().callsStartingWith(QStringLiteral("set volume=")); }

} // namespace

class TestControlBarMenus : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() before each test function and each data row, so the check is set up anew
    // every time.
    void init() { failOnOwnQmlWarnings(); }

    void hoverOpensCrossingKeepsLeavingCloses()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *speed = w.item(QStringLiteral("player-speed-menu"));
        QVERIFY(shows(speed));
        hover(w, speed);
        // QTRY_VERIFY keeps the event loop running while it polls, for up to five seconds by
        // default, so the menu may take a moment to open.
        QTRY_VERIFY(speed->property("isOpen").toBool());
        // The menu's label shows the plain arrow; the icons the pointing hand.
        QTRY_COMPARE(w.window->cursor().shape(), Qt::ArrowCursor);
        QQuickItem *panel = overlayItem(w, QStringLiteral("player-speed-menu-panel"));
        QVERIFY(shows(panel));
        QVERIFY(w.state().controls()->controlsPopoverOpen());
        // The panel sits 8 px above the anchor, centred over it.
        const QPointF anchorTop = speed->mapToScene(QPointF(speed->width() / 2, 0));
        // The local point (width / 2, height) is the panel's bottom centre. In scene coordinates
        // it compares directly with the anchor's top centre: an anchor top at y 500 needs a panel
        // bottom at 492.
        const QPointF panelBottom = panel->mapToScene(QPointF(panel->width() / 2, panel->height()));
        QCOMPARE(panelBottom.y(), anchorTop.y() - 8);
        QCOMPARE(panelBottom.x(), anchorTop.x());

        // Across the gap into the panel: it stays.
        QTest::mouseMove(w.window.get(), centreOf(panel));
        // A false `closing` could also mean that the panel has already closed, so isOpen is
        // checked right after it.
        QTRY_VERIFY(!speed->property("closing").toBool());
        QVERIFY(speed->property("isOpen").toBool());

        // Out of both: closed after the delay.
        QTest::mouseMove(w.window.get(), QPoint(20, 20));
        // Checked without a wait, before the delay can run out: the move itself must start the
        // closing, and only then does the test wait for isOpen to fall.
        QVERIFY(speed->property("closing").toBool());
        QTRY_VERIFY(!speed->property("isOpen").toBool());
        QVERIFY(!shows(panel));
    }

    void secondMenuClosesTheFirst()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *quality = w.item(QStringLiteral("player-quality-menu"));
        QQuickItem *speed = w.item(QStringLiteral("player-speed-menu"));
        hover(w, quality);
        QTRY_VERIFY(quality->property("isOpen").toBool());
        hover(w, speed);
        QTRY_VERIFY(speed->property("isOpen").toBool());
        // A plain check on purpose: if the quality menu waited out its leave delay here, both
        // menus would be open at once and this line would fail.
        QVERIFY(!quality->property("isOpen").toBool());
        hover(w, w.item(QStringLiteral("player-settings-menu")));
        QTRY_COMPARE(w.window->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!shows(overlayItem(w, QStringLiteral("player-quality-menu-panel"))));
        // The pointer has changed anchors twice by now and the flag must still be set. A menu that
        // closes must not clear it while another one holds the controls up.
        QVERIFY(w.state().controls()->controlsPopoverOpen());
    }

    // A narrower player moves the open panel with its anchor; one too
    // narrow for the anchor closes the panel, and the controls may hide again.
    void panelFollowsItsAnchor()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *quality = w.item(QStringLiteral("player-quality-menu"));
        hover(w, quality);
        QTRY_VERIFY(quality->property("isOpen").toBool());
        QQuickItem *panel = overlayItem(w, QStringLiteral("player-quality-menu-panel"));
        // Both centres are mapped to the scene again on each call, so the same lambda serves
        // before and after the resize. Half a pixel of difference is allowed for rounding.
        const auto centred = [&] {
            return qAbs(panel->mapToScene(QPointF(panel->width() / 2, 0)).x()
                        - quality->mapToScene(QPointF(quality->width() / 2, 0)).x())
                < 0.5;
        };
        QVERIFY(centred());
        w.view->setWidth(900);
        QTRY_VERIFY(centred());
        QVERIFY(quality->property("isOpen").toBool());
        // 440 is below the 460 from which the layout rules show the quality control, so the anchor
        // goes away. The panel must go with it and release the popover flag, or the controls would
        // be held up by a menu nobody can see.
        w.view->setWidth(440);
        QTRY_VERIFY(!quality->property("isOpen").toBool());
        QVERIFY(!shows(panel));
        QVERIFY(!w.state().controls()->controlsPopoverOpen());
    }

    // Two 1080P options (one with blanks) and an empty one show one 1080P row;
    // choosing 720P hands its key on and closes the panel.
    void qualityChoice()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w.state().updatePlayerUiState(
            {.qualityLabel = QStringLiteral("1080P"),
             .qualityOptions = makeQualityOptionList({QualityOption{"https://v.test/1080", {}, "1080P", false},
                                                      QualityOption{"https://v.test/1080b", {}, " 1080P ", false},
                                                      QualityOption{"https://v.test/x", {}, "", false},
                                                      QualityOption{"https://v.test/720", {}, "720P", false}})});
        QQuickItem *quality = w.item(QStringLiteral("player-quality-menu"));
        // QQuickItem has no such signal at compile time, so the spy needs the string form. It is
        // created before the click so that the emission is caught.
        QSignalSpy chosen(findItem(w.view.get(), QStringLiteral("player-control-bar")), SIGNAL(qualityKeySelected(QString)));
        hover(w, quality);
        QTRY_VERIFY(quality->property("isOpen").toBool());
        // The row names count the rows shown, not the options published: 720P is the fourth option
        // but row 1. That row 2 is missing shows that the duplicate and the empty label were both
        // left out.
        QVERIFY(overlayItem(w, QStringLiteral("player-quality-menu-option-0")));
        QVERIFY(overlayItem(w, QStringLiteral("player-quality-menu-option-1")));
        QVERIFY(!overlayItem(w, QStringLiteral("player-quality-menu-option-2")));
        QQuickItem *row720 = overlayItem(w, QStringLiteral("player-quality-menu-option-1"));
        QCOMPARE(row720->property("label").toString(), QStringLiteral("720P"));
        // The selection follows qualityLabel: row 0 is selected because its label equals the
        // current "1080P".
        QVERIFY(overlayItem(w, QStringLiteral("player-quality-menu-option-0"))->property("selected").toBool());
        w.click(row720);
        QTRY_COMPARE(chosen.size(), 1);
        // The key is the row's label and its URL joined by a bar, so the receiver gets both in one
        // string.
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("720P|https://v.test/720"));
        QVERIFY(!quality->property("isOpen").toBool());
    }

    // A row without a URL (the current label standing in for an empty list,
    // or a published option without one) opens nothing.
    void qualityChoiceWithoutUrl_data()
    {
        // False leaves the option list empty, true publishes two options; in both cases the test
        // clicks row 0.
        QTest::addColumn<bool>("published");
        QTest::newRow("empty list") << false;
        QTest::newRow("option without URL") << true;
    }
    void qualityChoiceWithoutUrl()
    {
        QFETCH(bool, published);
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QList<QualityOption> options;
        if (published)
            options = {QualityOption{"", {}, "720P", false}, QualityOption{"https://v.test/1080", {}, "1080P", false}};
        w.state().updatePlayerUiState(
            {.qualityLabel = QStringLiteral("1080P"), .qualityOptions = makeQualityOptionList(options)});
        QQuickItem *quality = w.item(QStringLiteral("player-quality-menu"));
        hover(w, quality);
        QTRY_VERIFY(quality->property("isOpen").toBool());
        QQuickItem *row = overlayItem(w, QStringLiteral("player-quality-menu-option-0"));
        QVERIFY(row);
        QCOMPARE(row->property("label").toString(), published ? QStringLiteral("720P") : QStringLiteral("1080P"));
        // Both sides are turned into bools, so one line covers both rows: a second menu row exists
        // exactly when options were published.
        QCOMPARE(!overlayItem(w, QStringLiteral("player-quality-menu-option-1")), !published);
        // Drops the calls recorded since the window was built, so a loadfile found below can only
        // have come after this point.
        w.player().clearCalls();
        w.click(row);
        QTRY_VERIFY(!quality->property("isOpen").toBool());
        // Something that must not happen cannot be awaited, so queued work gets a chance to run
        // before the checks for its absence.
        QCoreApplication::processEvents();
        QVERIFY(w.logLines(QStringLiteral("QUALITY_SWITCH")).isEmpty());
        QVERIFY(w.player().callsStartingWith(QStringLiteral("command loadfile")).isEmpty());
        QCOMPARE(w.session()->notifiers()->uiState().qualityLabel, QStringLiteral("1080P"));
    }

    void speedChoice()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *speed = w.item(QStringLiteral("player-speed-menu"));
        hover(w, speed);
        QTRY_VERIFY(speed->property("isOpen").toBool());
        // The picture is written only when the environment variable names a directory, and it is
        // taken here because the panel is open now.
        if (const QString dir = qEnvironmentVariable("TAVIK_SCREENSHOTS"); !dir.isEmpty())
            w.window->grabWindow().save(dir + QStringLiteral("/speed-menu.png"));
        // Rows count from 0: 0.50x, 0.75x, 1.0x, 1.25x, 1.50x, so index 4 is 1.50x.
        QQuickItem *row = overlayItem(w, QStringLiteral("player-speed-menu-option-4"));
        QCOMPARE(row->property("label").toString(), QStringLiteral("1.50x"));
        w.click(row);
        QTRY_COMPARE(w.session()->notifiers()->uiState().playbackSpeed, 1.5);
        // The same speed is written in two ways: the player gets the bare number 1.5, while the
        // row and the toast show two decimals.
        QVERIFY(w.player().calls().contains(QStringLiteral("set speed=1.5")));
        QCOMPARE(w.session()->notifiers()->toast().message, QStringLiteral("已切换到 1.50 倍速"));
        // At normal speed the toast says "1" without decimals. The text function is called
        // directly, so no second choice in the menu is needed.
        QCOMPARE(speedChangedText(1.0), QStringLiteral("已切换到 1 倍速"));
    }

    // A drag from 20 to 80 in steps of 1, 5 ms apart: the player gets few
    // changes, the last of them 80; the view shows each step at once.
    void volumeDragCoalesces()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        // Loaded settings publish a volume too. Arriving during the drag, it could replace a step
        // or add to the calls counted below.
        QVERIFY(w.waitForSettings());
        w.player().clearCalls();
        // The 61 steps take 305 ms on the test's clock. The UI state is compared before the clock
        // moves, so it may not wait for the player.
        for (int v = 20; v <= 80; ++v) {
            w.session()->setVolume(v, false);
            QCOMPARE(w.session()->notifiers()->uiState().volume, double(v));
            w.time.advance(5ms);
            QCoreApplication::processEvents();
        }
        // Gives a value that is still held back time to go out. Only the last call has a fixed
        // value; which steps went out before it depends on the timing.
        w.time.advance(100ms);
        QTRY_VERIFY(!volumeCalls(w).isEmpty() && volumeCalls(w).last() == QStringLiteral("set volume=80"));
        // Ten calls at most for 61 steps; on failure the message lists the calls that were made.
        QVERIFY2(volumeCalls(w).size() <= 10, qPrintable(volumeCalls(w).join(u',')));
    }

    void volumeFailureIsLoggedAndLaterChangesGo()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QVERIFY(w.waitForSettings());
        w.player().failOn(QStringLiteral("volume"));
        w.session()->setVolume(30, true);
        // The flag must also fall after a failed call, since the next change is sent only after
        // this wait.
        QTRY_VERIFY(w.state().viewer().volumeApplyInFlight == false);
        w.player().clearFailure(QStringLiteral("volume"));
        w.player().clearCalls();
        w.session()->setVolume(60, true);
        // The whole list is compared, so exactly one call is allowed: the failed 30 must not be
        // sent again along with the 60.
        QTRY_COMPARE(volumeCalls(w), QStringList{QStringLiteral("set volume=60")});
        QCOMPARE(w.session()->notifiers()->uiState().volume, 60.0);
    }

    void mute_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("afterFirst");
        QTest::addColumn<QString>("firstToast");
        QTest::addColumn<double>("afterSecond");
        QTest::addColumn<QString>("secondToast");
        QTest::newRow("40") << 40.0 << 0.0 << "已静音" << 40.0 << "音量 40%";
        // 0.4 is not above 0.5, so it counts as muted already. With no audible volume remembered,
        // the first toggle goes to 75 instead of 0, and the second one mutes.
        QTest::newRow("0.4 unmutes to 75") << 0.4 << 75.0 << "音量 75%" << 0.0 << "已静音";
    }
    void mute()
    {
        QFETCH(double, start);
        QFETCH(double, afterFirst);
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QVERIFY(w.waitForSettings());
        // No volume above 0.5 set before the row's start value.
        w.state().viewer().lastAudibleVolume = 0;
        w.session()->setVolume(start, true);
        QQuickItem *control = w.item(QStringLiteral("player-volume-control"));
        w.click(control);
        QTRY_COMPARE(w.session()->notifiers()->uiState().volume, afterFirst);
        QTEST(w.session()->notifiers()->toast().message, "firstToast");
        // The two rows cover both sides: after the first toggle the volume is 0 in one, so the
        // icon shows, and 75 in the other, so it does not.
        QCOMPARE(shows(w.item(QStringLiteral("player-volume-muted-icon"))),
                 w.session()->notifiers()->uiState().volume <= 0);
        // The first toggle came from a click, this one calls the session directly. Volume and
        // toast are compared at once, so toggleMute() must have set both when it returns.
        w.session()->toggleMute();
        QTEST(w.session()->notifiers()->uiState().volume, "afterSecond");
        QTEST(w.session()->notifiers()->toast().message, "secondToast");
    }

    // Hovering the volume opens the slider; an outside change of less than 0.1 leaves the shown value.
    void volumeSliderFollows()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        // The start's settings publish their volume; the test's comes after.
        QVERIFY(w.waitForSettings());
        w.session()->setVolume(50, true);
        QQuickItem *control = w.item(QStringLiteral("player-volume-control"));
        hover(w, control);
        QTRY_VERIFY(control->property("isOpen").toBool());
        QQuickItem *slider = overlayItem(w, QStringLiteral("player-volume-slider"));
        QVERIFY(shows(slider));
        // 50.05 is only 0.05 from the shown 50, so the slider stays, although the session's volume
        // has moved. 50.2 is 0.2 from the shown value and is taken over.
        w.session()->setVolume(50.05, true);
        QCOMPARE(slider->property("shownValue").toDouble(), 50.0);
        w.session()->setVolume(50.2, true);
        QTRY_COMPARE(slider->property("shownValue").toDouble(), 50.2);
    }
};

// QTEST_MAIN sets up a GUI application, which the windows and pointer events need. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestControlBarMenus)
#include "tst_control_bar_menus.moc"
