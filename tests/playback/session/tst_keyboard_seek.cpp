// The player's key map and the arrow keys' tap-or-hold, in virtual time with
// explicit auto-repeat events.
#include "SessionTestSupport.h"

#include "AwaitTask.h"
#include "playback/session/KeyboardSeek.h"
#include "playback/session/PlayerKeyMap.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

using Kind = PlayerKeyEvent::Kind;

// Hands one event to the state and then drains the event loop, so work queued by the key has run
// before the caller's assertions. The result is what the handler returned at once, before any
// queued work; a test that moves virtual time itself has to process events again.
bool key(PlayerViewState &state, int code, Kind kind = Kind::Down, int modifiers = 0, bool typing = false)
{
    const bool handled = state.handlePlayerKey({code, kind, modifiers, typing});
    QCoreApplication::processEvents();
    return handled;
}

// Down and up follow each other with no virtual time between them, so the 320 ms hold threshold
// cannot be reached and the press ends as a tap. The seek itself comes with the key-up: a held
// right arrow leaves no seek behind.
void tap(PlayerViewState &state, int code, int modifiers = 0)
{
    key(state, code, Kind::Down, modifiers);
    key(state, code, Kind::Up, modifiers);
}

// Brings the fake player to a steady playing state by reporting the properties a real one would.
// The recorded calls are cleared last, so that play() and start-up commands do not count: tests
// that compare the whole call list or its size rely on this.
void playingAt(SessionFixture &f, double seconds, double duration)
{
    awaitTask(f.player().play());
    f.player().emitProperty("core-idle", false);
    f.player().emitProperty("paused-for-cache", false);
    f.player().emitProperty("pause", false);
    f.player().emitProperty("duration", duration);
    f.player().emitProperty("time-pos", seconds);
    f.player().clearCalls();
}

// Gives an empty string when no toast is up, which is how the tests check that a hold took its
// toast away.
QString toast(PlayerViewState &state) { return state.notifiers()->toast().message; }
// The list accumulates from the last clearCalls(), so the sizes the tests compare are running
// totals, not the seeks since the previous check.
QStringList seeks(SessionFixture &f) { return f.player().callsStartingWith(QStringLiteral("command seek")); }

} // namespace

// Tests that play something build their own SessionFixture, so holds, volume and recorded calls
// never carry over from one data row to the next.
class TestKeyboardSeek : public QObject {
    Q_OBJECT
private slots:
    void tapSeeksByItsStep_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("seek");
        QTest::addColumn<QString>("toast");
        // Plain arrows move 5 seconds and Shift makes it 30: from 100 the targets are 105 and 130,
        // or 95 and 70 backwards. The int() casts matter, because a test row's value must have
        // exactly the type its column was declared with.
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << 100.0 << 1200.0 << "command seek 105" << "已快进 5 秒";
        QTest::newRow("shift right") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 100.0 << 1200.0
                                     << "command seek 130" << "已快进 30 秒";
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << 100.0 << 1200.0 << "command seek 95" << "已快退 5 秒";
        QTest::newRow("shift left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 100.0 << 1200.0
                                    << "command seek 70" << "已快退 30 秒";
        // 1198 + 5 would be 1203, so the target is clamped to the duration, 1200. The toast still
        // names the full step, not the 2 seconds really moved.
        QTest::newRow("near the end") << int(Qt::Key_Right) << 0 << 1198.0 << 1200.0 << "command seek 1200"
                                      << "已快进 5 秒";
        // A duration of 0 stands for one not known yet. 3 - 5 would be -2, so the target stops at
        // 0.
        QTest::newRow("duration unknown") << int(Qt::Key_Left) << 0 << 3.0 << 0.0 << "command seek 0"
                                          << "已快退 5 秒";
    }
    void tapSeeksByItsStep()
    {
        QFETCH(int, code);
        QFETCH(int, modifiers);
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(QString, seek);
        QFETCH(QString, toast);
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playingAt(f, position, duration);
        tap(state, code, modifiers);
        QCOMPARE(seeks(f).size(), 1);
        // Only the start of the command is compared; whatever follows the target position is left
        // open.
        QVERIFY2(seeks(f).first().startsWith(seek), qPrintable(seeks(f).first()));
        // The fetched column is a local variable named toast that hides the helper, so the helper
        // has to be called with the leading scope operator.
        QCOMPARE(::toast(state), toast);
        // Nothing held: the speed never changed.
        QVERIFY(f.player().callsStartingWith(QStringLiteral("set speed")).isEmpty());
    }

    // A hold starts 320 ms after the key-down, or at the first auto-repeat.
    void forwardHoldPlaysAtTwiceTheSpeed_data()
    {
        QTest::addColumn<bool>("byRepeat");
        QTest::newRow("after 320 ms") << false;
        QTest::newRow("first repeat") << true;
    }
    void forwardHoldPlaysAtTwiceTheSpeed()
    {
        QFETCH(bool, byRepeat);
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playingAt(f, 100, 1200);
        key(state, Qt::Key_Right);
        // One millisecond short of the threshold: the speed must still be untouched here, which
        // pins the limit at exactly 320 ms together with the 1 ms step below.
        f.time.advance(319ms);
        QVERIFY(f.player().callsStartingWith(QStringLiteral("set speed")).isEmpty());
        // Both ways into the hold start from the same 319 ms. The repeat has to start it without
        // the timer, the other row by letting the last millisecond pass.
        if (byRepeat) {
            // Auto-repeat as X11 sends it: a release and a press, both marked.
            key(state, Qt::Key_Right, Kind::Repeat);
        } else {
            f.time.advance(1ms);
        }
        QCoreApplication::processEvents();
        QCOMPARE(f.player().callsStartingWith(QStringLiteral("set speed")), QStringList{"set speed=2"});
        QCOMPARE(toast(state), QStringLiteral("2x 快进中"));
        QCOMPARE(state.notifiers()->uiState().playbackSpeed, 2.0);
        // The session keeps the viewer's own speed.
        QCOMPARE(state.context().ui->copies().ui.playbackSpeed, 1.0);
        // Further repeats change nothing.
        key(state, Qt::Key_Right, Kind::Repeat);
        key(state, Qt::Key_Right, Kind::Repeat);
        // Still the single command from the start of the hold: repeats must not set the speed
        // again.
        QCOMPARE(f.player().callsStartingWith(QStringLiteral("set speed")).size(), 1);

        // Releasing a hold restores the speed and clears the toast, and must not also count as a
        // tap, hence no seek at all.
        key(state, Qt::Key_Right, Kind::Up);
        QCOMPARE(f.player().callsStartingWith(QStringLiteral("set speed")).last(), QStringLiteral("set speed=1"));
        QCOMPARE(state.notifiers()->uiState().playbackSpeed, 1.0);
        QCOMPARE(toast(state), QString());
        QVERIFY(seeks(f).isEmpty());
    }

    void backwardHoldPausesAndSteps_data()
    {
        QTest::addColumn<bool>("wasPlaying");
        QTest::newRow("playing") << true;
        QTest::newRow("paused") << false;
    }
    void backwardHoldPausesAndSteps()
    {
        QFETCH(bool, wasPlaying);
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playingAt(f, 100, 1200);
        // The pause is reported by the player rather than asked for through a key, and the calls
        // are cleared again so only the hold's own commands are seen.
        if (!wasPlaying) {
            f.player().emitProperty("pause", true);
            f.player().clearCalls();
        }
        key(state, Qt::Key_Left);
        f.time.advance(320ms);
        QCoreApplication::processEvents();
        // The expected value is wasPlaying itself: a hold pauses playback that was running, and
        // sends no pause when it was already paused.
        QCOMPARE(f.player().calls().contains(QStringLiteral("set pause=yes")), wasPlaying);
        QCOMPARE(toast(state), QStringLiteral("2x 快退中"));
        // The first step comes as soon as the hold starts, without waiting for an interval: one
        // second back from 100 gives 99.
        QCOMPARE(seeks(f).size(), 1);
        QVERIFY(seeks(f).first().startsWith(QStringLiteral("command seek 99")));
        // The time passes in two halves with the event loop run after each, so the work of one
        // step is finished before the next is due. One seek at the start and one per half second
        // make three.
        f.time.advance(500ms);
        QCoreApplication::processEvents();
        f.time.advance(500ms);
        QCoreApplication::processEvents();
        QCOMPARE(seeks(f).size(), 3);

        key(state, Qt::Key_Left, Kind::Up);
        // Playback resumes only if the hold was what paused it; a viewer who had paused before
        // stays paused.
        QCOMPARE(f.player().calls().contains(QStringLiteral("set pause=no")), wasPlaying);
        QCOMPARE(toast(state), QString());
        // Long enough for three more steps, so an unchanged count shows that stepping ended with
        // the key-up.
        f.time.advance(1500ms);
        QCOMPARE(seeks(f).size(), 3);
    }

    // The left arrow while the right one is held ends the forward hold at
    // once; the right arrow's later key-up changes nothing.
    void switchingArrowsEndsTheHold()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playingAt(f, 100, 1200);
        key(state, Qt::Key_Right);
        key(state, Qt::Key_Right, Kind::Repeat);
        QCOMPARE(toast(state), QStringLiteral("2x 快进中"));
        key(state, Qt::Key_Left);
        QCOMPARE(f.player().callsStartingWith(QStringLiteral("set speed")).last(), QStringLiteral("set speed=1"));
        // This key-up belongs to the hold already ended and arrives while the left press is
        // pending; it must neither complete nor drop that press.
        key(state, Qt::Key_Right, Kind::Up);
        key(state, Qt::Key_Left, Kind::Up);
        // The one seek is the left arrow's tap, 100 - 5 = 95. The abandoned right hold adds none.
        QCOMPARE(seeks(f).size(), 1);
        QVERIFY(seeks(f).first().startsWith(QStringLiteral("command seek 95")));
    }

    // Switching to another window ends the hold and its toast.
    void blurEndsTheHold()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playingAt(f, 100, 1200);
        key(state, Qt::Key_Right);
        f.time.advance(320ms);
        QCoreApplication::processEvents();
        awaitTask(state.controls()->cancelKeyboardHold(true));
        QCOMPARE(toast(state), QString());
        // With the pending key cleared, the key-up that follows finds no press to complete and so
        // does not turn into a 5 second seek.
        QVERIFY(!state.viewer().keyboardHold.pendingKey);
        key(state, Qt::Key_Right, Kind::Up);
        QVERIFY(seeks(f).isEmpty());
    }

    // A forward hold the player refuses leaves no hold behind.
    void refusedRateChangeIsLogged()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playingAt(f, 100, 1200);
        f.player().failOn(QStringLiteral("speed"));
        key(state, Qt::Key_Right);
        // The repeat starts the hold at once, so the refused speed change happens without moving
        // virtual time.
        key(state, Qt::Key_Right, Kind::Repeat);
        QVERIFY(f.waitForLog(QStringLiteral("KEYBOARD_HOLD_FORWARD_ERROR ")));
        QVERIFY(f.waitForLog(QStringLiteral("KEYBOARD_HOLD_FORWARD_STACK ")));
        QVERIFY(!state.viewer().keyboardHold.heldKey);
    }

    // A tap whose seek fails is logged, and the next tap still seeks.
    void failedSeekIsLogged()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playingAt(f, 100, 1200);
        f.player().failOn(QStringLiteral("seek"));
        tap(state, Qt::Key_Right);
        QVERIFY(f.waitForLog(QStringLiteral("KEYBOARD_SEEK_ERROR ")));
        f.player().clearFailure(QStringLiteral("seek"));
        tap(state, Qt::Key_Right);
        // The failed attempt is recorded too, so two means one seek for each tap.
        QCOMPARE(seeks(f).size(), 2);
    }

    void volumeKeys_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("toast");
        QTest::newRow("up clamps") << 98.0 << int(Qt::Key_Up) << 0 << 100.0 << "音量 100%";
        QTest::newRow("shift up") << 50.0 << int(Qt::Key_Up) << int(Qt::ShiftModifier) << 60.0 << "音量 60%";
        // Volume 0 is below the 0.5 limit used in the check, so this row expects the last audible
        // volume to stay at 3.
        QTest::newRow("down clamps") << 3.0 << int(Qt::Key_Down) << 0 << 0.0 << "音量 0%";
        QTest::newRow("shift down") << 50.0 << int(Qt::Key_Down) << int(Qt::ShiftModifier) << 40.0 << "音量 40%";
    }
    void volumeKeys()
    {
        QFETCH(double, start);
        QFETCH(int, code);
        QFETCH(int, modifiers);
        QFETCH(double, volume);
        QFETCH(QString, toast);
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playingAt(f, 100, 1200);
        // The volume the session set, as the player reports it back.
        awaitTask(f.player().setVolume(start));
        f.player().emitProperty("volume", start);
        QVERIFY(key(state, code, Kind::Down, modifiers));
        QCOMPARE(state.notifiers()->uiState().volume, volume);
        QCOMPARE(::toast(state), toast);
        // The number is formatted without decimals when whole, as in "set volume=60".
        QCOMPARE(f.player().calls().last(), QStringLiteral("set volume=") + QString::number(volume));
        // Silence keeps the last audible volume for unmuting.
        QCOMPARE(state.viewer().lastAudibleVolume, volume > 0.5 ? volume : start);
        // Rows already at a limit have no room to step. For the others the first step's size is
        // reused: 50 to 60 must go on to 70, and 50 to 40 on to 30.
        if (volume > 0 && volume < 100) {
            // A repeat keeps stepping.
            key(state, code, Kind::Repeat, modifiers);
            QCOMPARE(state.notifiers()->uiState().volume, volume + (volume - start));
        }
    }

    // Which keys are taken, and which go on to the page.
    // Arrow key-downs tap, repeats hold, the rest is not the seek's; the
    // values' text is the enumeration's name and the value's.
    void shortcutActions_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("action");
        QTest::newRow("left down") << int(Qt::Key_Left) << int(Kind::Down) << "_KeyboardSeekShortcutAction.tapBackward";
        QTest::newRow("right down") << int(Qt::Key_Right) << int(Kind::Down) << "_KeyboardSeekShortcutAction.tapForward";
        QTest::newRow("left repeat") << int(Qt::Key_Left) << int(Kind::Repeat)
                                     << "_KeyboardSeekShortcutAction.holdBackward";
        QTest::newRow("right repeat") << int(Qt::Key_Right) << int(Kind::Repeat)
                                      << "_KeyboardSeekShortcutAction.holdForward";
        // A key-up maps to no action here; finishing a tap or a hold is decided apart from this
        // mapping.
        QTest::newRow("right up") << int(Qt::Key_Right) << int(Kind::Up) << "_KeyboardSeekShortcutAction.ignored";
        QTest::newRow("up arrow") << int(Qt::Key_Up) << int(Kind::Down) << "_KeyboardSeekShortcutAction.ignored";
    }
    void shortcutActions()
    {
        QFETCH(int, code);
        QFETCH(int, kind);
        QFETCH(QString, action);
        // The kind travels through the table as an int and is turned back into the enumeration
        // here.
        QCOMPARE(keyboardSeekShortcutActionText(keyboardSeekShortcutAction({code, Kind(kind), 0, false})), action);
        QCOMPARE(keyboardSeekHoldModeText(KeyboardSeekHoldMode::Forward), QStringLiteral("_KeyboardSeekHoldMode.forward"));
        QCOMPARE(keyboardSeekHoldModeText(KeyboardSeekHoldMode::Backward),
                 QStringLiteral("_KeyboardSeekHoldMode.backward"));
    }

    void keyGuards_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<bool>("handled");
        QTest::newRow("ctrl right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << false << false;
        QTest::newRow("alt left") << int(Qt::Key_Left) << int(Qt::AltModifier) << false << false;
        QTest::newRow("meta space") << int(Qt::Key_Space) << int(Qt::MetaModifier) << false << false;
        QTest::newRow("typing space") << int(Qt::Key_Space) << 0 << true << false;
        QTest::newRow("typing right") << int(Qt::Key_Right) << 0 << true << false;
        // Escape and F11 are taken even while the viewer is typing, and F11 also with Ctrl, unlike
        // the space and arrow rows above.
        QTest::newRow("typing escape") << int(Qt::Key_Escape) << 0 << true << true;
        QTest::newRow("typing f11") << int(Qt::Key_F11) << 0 << true << true;
        QTest::newRow("ctrl f11") << int(Qt::Key_F11) << int(Qt::ControlModifier) << false << true;
        QTest::newRow("unknown key") << int(Qt::Key_Q) << 0 << false << false;
    }
    void keyGuards()
    {
        QFETCH(int, code);
        QFETCH(int, modifiers);
        QFETCH(bool, typing);
        QFETCH(bool, handled);
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playingAt(f, 100, 1200);
        QCOMPARE(key(state, code, Kind::Down, modifiers, typing), handled);
        // The matching key-up is sent as well, since a press wrongly kept as pending would only
        // show itself as a seek now.
        key(state, code, Kind::Up, modifiers, typing);
        QVERIFY(seeks(f).isEmpty());
        QVERIFY(!f.player().calls().contains(QStringLiteral("set pause=yes")));
    }

    // Keys the map does not know still bring the controls up.
    void unknownKeysShowTheControls()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playingAt(f, 100, 1200);
        // Hidden first, so that visible controls afterwards can only come from the key. The key is
        // still reported as not handled.
        state.setControlsVisible(false);
        QVERIFY(!key(state, Qt::Key_Q));
        QVERIFY(state.notifiers()->controlsVisible());
    }

    void spaceTogglesPlayback()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playingAt(f, 100, 1200);
        QVERIFY(key(state, Qt::Key_Space));
        QCOMPARE(f.player().calls(), QStringList{"set pause=yes"});
        // A repeat of the key does not toggle again.
        QVERIFY(key(state, Qt::Key_Space, Kind::Repeat));
        // The repeat is reported as handled, so it does not reach the page, yet sends no command.
        QCOMPARE(f.player().calls().size(), 1);
    }

    void nextEpisode_data()
    {
        QTest::addColumn<bool>("hasNext");
        QTest::newRow("none") << false;
        QTest::newRow("one") << true;
    }
    void nextEpisode()
    {
        QFETCH(bool, hasNext);
        SessionFixture f;
        int asked = 0;
        if (hasNext)
            f.nextPart = [&asked] { ++asked; };
        PlayerViewState &state = f.start(episode("第1集"));
        // The key counts as handled in both rows: without a next episode it answers with a toast
        // instead of being passed on.
        QVERIFY(key(state, Qt::Key_N));
        QCOMPARE(asked, hasNext ? 1 : 0);
        if (!hasNext)
            QCOMPARE(toast(state), QStringLiteral("没有下一集"));
    }
};

// Runs on a QCoreApplication without a GUI, which is enough because keys are passed as plain
// codes, not as window events.
QTEST_GUILESS_MAIN(TestKeyboardSeek)
#include "tst_keyboard_seek.moc"
