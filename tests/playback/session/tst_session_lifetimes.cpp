// The page closes while a step of the session waits: the state object is
// destroyed (not only torn down) at each of the session's wait points, then
// the wait is let go. Nothing may touch freed memory (the sanitizer build
// runs this), and once the step has stopped the whole session is released.
#include "PlayingSession.h"
#include "SessionTestSupport.h"

#include "danmaku/DanmakuPipeline.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/SessionContext.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QCoroSignal>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// A minute of comments that waits until the test answers it.
class MinuteAnswer : public QObject {
    Q_OBJECT
signals:
    void answered();
};

struct Rig {
    SessionFixture f;
    MinuteAnswer minute;
    bool minuteAsked = false;
    PlayerViewState *state = nullptr;

    Rig()
    {
        DanmakuPipelineDeps deps;
        deps.fetchMinute = [this](PlayRequest, qint64, qint64) -> QCoro::Task<DanmakuCommentList> {
            minuteAsked = true;
            co_await qCoro(&minute, &MinuteAnswer::answered);
            co_return DanmakuCommentList{};
        };
        f.danmaku = DanmakuPipeline::factory(deps);
        f.signIn();
    }

    // A session playing 第1集 of the fake service at `position`.
    void play(std::chrono::microseconds position)
    {
        state = &f.start(episode(QStringLiteral("第1集")));
        setPlaying(*state, QStringLiteral("1080P"), 1920, 1080);
        state->context().ui->storePlaybackTimes(position, 1440s, std::nullopt);
    }
    bool logged(const QString &prefix) { return f.waitForLog(prefix); }
};

using Step = std::function<bool(Rig &)>;

} // namespace

Q_DECLARE_METATYPE(Step)

class TestSessionLifetimes : public QObject {
    Q_OBJECT
private slots:
    void destroyedWhileWaiting_data()
    {
        QTest::addColumn<Step>("hold");
        QTest::addColumn<Step>("release");

        const Step releaseSources = [](Rig &r) {
            r.f.sources->release();
            return true;
        };
        // Past every time limit of a step (the new video output's 10 s included).
        const Step advance = [](Rig &r) {
            for (int i = 0; i < 50; ++i)
                r.f.time.advance(500ms);
            return true;
        };

        QTest::newRow("resolution") << Step([](Rig &r) {
            r.f.realOpening = true;
            r.state = &r.f.start(episode(QStringLiteral("第1集")));
            return QTest::qWaitFor([&] { return r.f.sources->waiting(); }, 10000);
        }) << releaseSources;
        QTest::newRow("retry refresh") << Step([](Rig &r) {
            r.play(30s);
            return r.state->recovery().retryOpenOnFailure(QStringLiteral("打开超时"))
                && QTest::qWaitFor([&] { return r.f.sources->waiting(); }, 10000);
        }) << releaseSources;
        QTest::newRow("restore seek") << Step([](Rig &r) {
            r.play(1s);
            const QString key = *r.state->context().openKey;
            startIgnoringFailure(r.state->recovery().restorePlaybackPosition(key, 60s, QStringLiteral("test")));
            return r.logged(QStringLiteral("PLAYBACK_POSITION_RESTORE_SEEK "));
        }) << advance;
        QTest::newRow("fallback probe") << Step([](Rig &r) {
            r.play(10s);
            // The stream has sent its picture's parameters, yet no frame showed.
            r.f.player().emitProperty("video-params", QVariantMap{{"w", 1280}, {"h", 720}, {"pixelformat", "yuv420p"}});
            r.state->onFirstFrameTimeout();
            r.f.time.advance(2s);
            // The compatibility reopen waits for the new video output.
            return r.logged(QStringLiteral("VIDEO_FALLBACK_TRIGGER "))
                && r.logged(QStringLiteral("VIDEO_PIPELINE_RECREATE "));
        }) << advance;
        QTest::newRow("pipeline switch") << Step([](Rig &r) {
            r.play(10s);
            r.f.player().holdReplies(true);
            SessionContext &context = *r.state->sharedContext();
            // The first waits for the player, the second for the first.
            startIgnoringFailure(context.switchVideoPipeline(true, QStringLiteral("auto-copy"), QStringLiteral("a")));
            startIgnoringFailure(context.switchVideoPipeline(false, QStringLiteral("auto-copy"), QStringLiteral("b")));
            return r.f.player().heldReplies() == 1;
        }) << advance;
        QTest::newRow("decode reload") << Step([](Rig &r) {
            r.play(10s);
            r.state->applyDecodeMode(VideoDecodeMode::Cpu);
            return r.logged(QStringLiteral("VIDEO_DECODE_MODE_RELOAD "))
                && r.logged(QStringLiteral("VIDEO_PIPELINE_RECREATE "));
        }) << advance;
        QTest::newRow("enhancement") << Step([](Rig &r) {
            r.play(10s);
            r.f.player().holdReplies(true);
            r.state->applyEnhanceMode(EnhanceMode::Quality);
            // The shaders are copied off the main thread; the player's answers wait.
            return true;
        }) << advance;
        QTest::newRow("history put") << Step([](Rig &r) {
            r.f.heldHistory = std::make_shared<HeldVoidCall>();
            r.play(47s);
            return true;
        }) << Step([](Rig &r) {
            r.f.heldHistory->resolve();
            // The report sent by the close still writes its line.
            return r.logged(QStringLiteral("HISTORY_PUT id=v42 play=line1 part=第1集 second=47"));
        });
        QTest::newRow("danmaku minute") << Step([](Rig &r) {
            r.play(10s);
            DanmakuPipeline::of(*r.state)->requestDanmakuMinute();
            return r.minuteAsked;
        }) << Step([](Rig &r) {
            emit r.minute.answered();
            return true;
        });
    }

    void destroyedWhileWaiting()
    {
        QFETCH(Step, hold);
        QFETCH(Step, release);
        Rig r;
        QVERIFY(hold(r));
        const std::weak_ptr<SessionContext> session = r.state->sharedContext();
        r.f.destroy();
        QVERIFY(release(r));
        // Whatever was still running has stopped and let the session go.
        QVERIFY(QTest::qWaitFor([&] { return session.expired(); }, 10000));
    }
};

QTEST_GUILESS_MAIN(TestSessionLifetimes)
#include "tst_session_lifetimes.moc"
