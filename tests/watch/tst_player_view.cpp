// The player view on the scripted fake player: its layers in order, the
// overlays that follow the flags, the controls and the pointer hiding while
// it plays, the tap layer and the resume pill.
#include "PlayerViewFixture.h"
#include "QmlWarnings.h"
#include "playback/ui/NativeCursor.h"
#include "playback/ui/PlayerUiPublisher.h"

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

class TestPlayerView : public QObject {
    Q_OBJECT
private slots:
    void init() { failOnOwnQmlWarnings(); }

    void layersInOrder()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(w.view);
        QCOMPARE(w.view->objectName(), QStringLiteral("player-1001"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *shortcuts = w.item(QStringLiteral("player-shortcuts"));
        QVERIFY(shortcuts);
        QStringList order;
        for (QQuickItem *child : shortcuts->childItems()) {
            if (findItem(child, QStringLiteral("player-video-surface")))
                order << QStringLiteral("video");
            else
                order << child->objectName();
        }
        QCOMPARE(order, (QStringList{"video", "player-tap-layer", "player-danmaku-layer", "player-buffering-overlay",
                                     "player-paused-icon", "player-control-bar", "player-decode-guide",
                                     "player-status-overlay"}));
        QVERIFY(!w.item(QStringLiteral("player-danmaku-layer"))->isEnabled());
        // The renderer fills its slot and the session's pipeline draws through it.
        QQuickItem *renderer = w.item(QStringLiteral("player-danmaku-renderer"));
        QVERIFY(renderer);
        QCOMPARE(renderer->size(), QSizeF(1280, 720));
        QTRY_VERIFY(w.state().danmaku().danmakuRenderer);
        // The session's notifiers and video controller were there for the first bindings.
        QVERIFY(w.session()->videoController());
        QTRY_VERIFY(shortcuts->hasActiveFocus());
    }

    void overlaysFollowTheFlags()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(w.view);
        QVERIFY(shows(w.item(QStringLiteral("player-buffering-overlay"))));
        QVERIFY(!shows(w.item(QStringLiteral("player-paused-icon"))));

        w.state().updatePlaybackFlags(false, false, false);
        QVERIFY(!shows(w.item(QStringLiteral("player-buffering-overlay"))));
        QVERIFY(shows(w.item(QStringLiteral("player-paused-icon"))));

        w.state().updatePlaybackFlags(false, false, true);
        QQuickItem *overlay = w.item(QStringLiteral("player-buffering-overlay"));
        QVERIFY(shows(overlay));
        QVERIFY(!shows(w.item(QStringLiteral("player-paused-icon"))));
        bool finished = false;
        for (QQuickItem *child : overlay->findChildren<QQuickItem *>()) {
            if (child->property("text").toString() == QStringLiteral("播放完成"))
                finished = child->isVisible();
        }
        QVERIFY(finished);
    }

    // Playing: 2.5 s after the last activity the controls and the pointer
    // go; a pointer move brings both back.
    void controlsAndPointerHideWhilePlaying()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(w.view);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        // The start's settings first, so that nothing they publish lands inside the 2.5 s.
        QVERIFY(w.waitForSettings());
        QTest::mouseMove(w.window.get(), QPoint(600, 300));
        QTRY_VERIFY(w.state().flags()->pointerInPlayer());
        w.play();
        QQuickItem *bar = w.item(QStringLiteral("player-control-bar"));
        QVERIFY(shows(bar));
        w.time.advance(2500ms);
        QVERIFY(!shows(bar));
        QVERIFY(w.state().flags()->cursor().hidden());
        QCOMPARE(w.view->property("idle").toBool(), true);

        QTest::mouseMove(w.window.get(), QPoint(640, 320));
        QTRY_VERIFY(shows(bar));
        QVERIFY(!w.state().flags()->cursor().hidden());

        // Paused, the controls stay.
        w.player().emitProperty("pause", true);
        w.time.advance(10s);
        QVERIFY(shows(bar));
    }

    void aTapPlaysOrPauses()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(w.view);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w.play();
        w.player().clearCalls();
        clickAt(w.window.get(), QPoint(640, 200));
        QTRY_VERIFY(w.player().calls().contains(QStringLiteral("set pause=yes")));
    }

    // Toasts show only with the controls; the resume pill offers 续播.
    void statusAndResume()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(w.view);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *status = w.item(QStringLiteral("player-status-overlay"));
        QVERIFY(shows(status));
        w.state().showPlayerToast(QString());
        QVERIFY(!shows(status));

        PlayerUiPublisher &ui = *w.state().sharedContext()->ui;
        ui.resetResumeOffer(5);
        w.state().showResumePrompt();
        QVERIFY(shows(status));
        QQuickItem *prompt = w.item(QStringLiteral("player-resume-prompt"));
        QVERIFY(shows(prompt));
        QCOMPARE(prompt->property("text").toString(), QStringLiteral("上次看到 00:05，自动续播？"));

        QQuickItem *button = w.item(QStringLiteral("player-resume-prompt-action"));
        QVERIFY(shows(button));
        // It stands after its text from the moment the prompt shows, not
        // only once the view has laid out: a real press, which the display
        // delivers a little later, lands where the button was seen.
        const QPoint atOnce = centreOf(button);
        QCOMPARE(settledCentreOf(button), atOnce);
        w.player().clearCalls();
        w.click(button);
        QTRY_COMPARE(w.player().callsStartingWith(QStringLiteral("command seek 5")).size(), 1);
        QCOMPARE(w.state().notifiers()->toast().message, QStringLiteral("已跳转到 00:05"));

        // Hidden controls hide the toast too.
        w.state().sharedContext()->ui->setControlsVisible(false);
        QVERIFY(!shows(status));
    }

    void decodeGuideCloses()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(w.view);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *guide = w.item(QStringLiteral("player-decode-guide"));
        QVERIFY(!shows(guide));
        w.state().updatePlayerUiState({.decodeGuideAvailable = true, .decodeGuideVisible = true});
        QVERIFY(shows(guide));
        w.click(w.item(QStringLiteral("player-decode-guide-close")));
        QTRY_VERIFY(!shows(guide));
    }

    // Another episode: the same session gets the new request; the view goes: the player is released.
    void switchAndTearDown()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(w.view);
        PlayerViewState *state = &w.state();
        w.controller->playNextPart();
        QCOMPARE(state->configuration().request->part, QStringLiteral("第2集"));
        QVERIFY(!w.session()->hasNext());
        std::shared_ptr<FakeMediaPlayer> player = w.factory->last();
        w.view.reset();
        QVERIFY(player->isDisposed());
    }
};

QTEST_MAIN(TestPlayerView)
#include "tst_player_view.moc"
