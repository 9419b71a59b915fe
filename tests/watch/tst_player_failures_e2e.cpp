// The player's failures through the stand-in service and the real libmpv:
// a title without a source says so and stays said, an episode switch whose
// resolution fails leaves nothing of the old episode playing, libmpv's probe
// of the copy-back decoders is no video-output fault, and a stream cut short
// near its end is no completion.
#include "AwaitTask.h"
#include "SessionOnStandIn.h"
#include "error/AppError.h"
#include "models/PlayInfo.h"
#include "playback/media/MediaPlayer.h"
#include "playback/media/PlayerStreams.h"
#include "playback/session/SessionContext.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QGuiApplication>
#include <QSGRendererInterface>
#include <QtTest>
#include <clocale>

using namespace tavik;
using namespace tavik::test;

namespace {

int videoPlays(const SessionOnStandIn &s)
{
    int n = 0;
    for (const auto &r : s.received())
        n += r.command == QLatin1String("video.play") ? 1 : 0;
    return n;
}

double positionSeconds(const PlayerViewState &state) { return state.context().ui->playbackTimes().positionSeconds(); }

QStringList linesStartingWith(SessionOnStandIn &s, const QString &head)
{
    QStringList out;
    for (const QString &line : s.logLines()) {
        if (line.startsWith(head))
            out << line;
    }
    return out;
}

QString toast(const PlayerViewState &state) { return state.notifiers()->toast().message; }

// The stand-in's answer, or the service's refusal of a title without a
// source once `failing` is set.
PlaySourceResolver resolverFailingWhen(SessionOnStandIn &s, const bool &failing)
{
    return [&s, &failing](PlayRequest r, RequestToken token) -> QCoro::Task<PlayInfo> {
        if (failing)
            throw AppError(QStringLiteral("该剧集暂无播放源"), QStringLiteral("video.play: no source"));
        auto resolving = s.catalog.resolvePlay(r.videoId, r.part, r.line, std::move(token));
        co_return co_await resolving;
    };
}

} // namespace

class TestPlayerFailuresEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

    // The failure toast stays, over the outside-comment match that comes
    // after it, and no spinner turns.
    void titleWithoutSourceSaysSo()
    {
        SessionOnStandIn s;
        if (!s.problem().isEmpty())
            QSKIP(qPrintable(s.problem()));
        const bool failing = true;
        s.resolveWith(resolverFailingWhen(s, failing));
        PlayerViewState &state = s.start(demoEpisode(QStringLiteral("第1集")));
        QTRY_VERIFY_WITH_TIMEOUT(!linesStartingWith(s, QStringLiteral("OPEN_ERROR ")).isEmpty(), 20000);
        const QString failure = toast(state);
        QVERIFY2(failure.startsWith(QStringLiteral("打开源失败：该剧集暂无播放源")), qPrintable(failure));
        // The outside comments of the episode are matched all the same (the
        // session here has no comment pipeline of its own: its message is
        // given as the pipeline gives it); the message is only logged.
        state.context().ui->showPlayerToast(QStringLiteral("已自动匹配《星海旅人》第1集（2500条）"));
        QVERIFY(!linesStartingWith(s, QStringLiteral("TOAST_HELD 已自动匹配")).isEmpty());
        QCOMPARE(toast(state), failure);
        QVERIFY(state.notifiers()->uiState().playbackError.value_or(QString()).startsWith(QStringLiteral("该剧集暂无播放源")));
        // Nothing is left to hide it: a staying failure, no spinner.
        QVERIFY(state.context().ui->failureShown());
        QVERIFY(!state.notifiers()->flags().buffering);
        QVERIFY(!state.notifiers()->flags().playing);
        s.stop();
    }

    // The episode before stops with the failed switch: no picture, no
    // sound, no more of its events under the new title.
    void failedSwitchStopsTheOldEpisode()
    {
        SessionOnStandIn s;
        if (!s.problem().isEmpty())
            QSKIP(qPrintable(s.problem()));
        bool failing = false;
        s.resolveWith(resolverFailingWhen(s, failing));
        PlayerViewState &state = s.start(demoEpisode(QStringLiteral("第1集")));
        QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(state) > 1.0, 20000);
        failing = true;
        s.switchTo(demoEpisode(QStringLiteral("第2集")));
        QTRY_VERIFY_WITH_TIMEOUT(!linesStartingWith(s, QStringLiteral("OPEN_ERROR ")).isEmpty(), 20000);
        const std::shared_ptr<media::MediaPlayer> player = state.context().pipeline.player;
        // libmpv has unloaded the file: nothing plays, there is no sound.
        QTRY_COMPARE_WITH_TIMEOUT(awaitTask(player->getProperty(QStringLiteral("idle-active"))), QStringLiteral("yes"),
                                  10000);
        QTRY_VERIFY_WITH_TIMEOUT(!player->streams().awaitingFile(), 10000);
        QVERIFY(!state.notifiers()->flags().playing);
        QVERIFY(!state.notifiers()->flags().buffering);
        QVERIFY(toast(state).startsWith(QStringLiteral("打开源失败：该剧集暂无播放源")));
        // The play key finds nothing of the old episode to play on.
        const int lines = s.logLines().size();
        awaitTask(player->play());
        QCOMPARE(awaitTask(player->getProperty(QStringLiteral("idle-active"))), QStringLiteral("yes"));
        QCOMPARE(positionSeconds(state), 0.0);
        QVERIFY(s.logLines().mid(lines).filter(QStringLiteral("playing=true")).isEmpty());
        s.stop();
    }

    // libmpv probes the copy-back decoders this system lacks (cuda, v4l2)
    // and goes on in software: no video-output fault, no compatibility mode.
    void automaticCopyWhilePlaying()
    {
        SessionOnStandIn s;
        if (!s.problem().isEmpty())
            QSKIP(qPrintable(s.problem()));
        PlayerViewState &state = s.start(demoEpisode(QStringLiteral("第1集")));
        QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(state) > 1.0, 20000);
        state.applyDecodeMode(VideoDecodeMode::AutoCopy);
        QTRY_VERIFY_WITH_TIMEOUT(!s.logLines().filter(QStringLiteral("_v4l2m2m: ")).isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!s.logLines().filter(QStringLiteral("Could not open codec")).isEmpty(), 10000);
        const double at = positionSeconds(state);
        QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(state) > at + 1.0, 20000);
        QVERIFY(!state.context().probe->recentVideoOutputError);
        QVERIFY(s.logLines().filter(QStringLiteral("reason=mpv-log")).isEmpty());
        QVERIFY(s.logLines().filter(QStringLiteral("VIDEO_FALLBACK_TRIGGER")).isEmpty());
        QVERIFY(!state.context().compatibility);
        QVERIFY(!toast(state).startsWith(QStringLiteral("播放失败")));
        QVERIFY(!state.notifiers()->uiState().playbackError.has_value());
        s.stop();
    }

    // The connection drops a few seconds before the end: libmpv ends the
    // file as if it were complete. That is no completion: a fresh address is
    // fetched and the rest of the episode plays.
    void streamCutNearItsEnd()
    {
        SessionOnStandIn s;
        if (!s.problem().isEmpty())
            QSKIP(qPrintable(s.problem()));
        int resolved = 0;
        s.resolveWith([&s, &resolved](PlayRequest r, RequestToken token) -> QCoro::Task<PlayInfo> {
            auto resolving = s.catalog.resolvePlay(r.videoId, r.part, r.line, std::move(token));
            PlayInfo info = co_await resolving;
            // About 84 s of the 90 s clip (3.53 MB).
            if (++resolved == 1) {
                for (PlayQuality &q : info.qualities)
                    q.url += QStringLiteral("&cut_after=3300000");
                info.url += QStringLiteral("&cut_after=3300000");
            }
            co_return info;
        });
        PlayerViewState &state = s.start(demoEpisode(QStringLiteral("第2集")));
        QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(state) > 1.0, 20000);
        awaitTask(state.context().pipeline.player->seek(78.0));
        QTRY_VERIFY_WITH_TIMEOUT(!linesStartingWith(s, QStringLiteral("ABNORMAL_EOF position=")).isEmpty(), 30000);
        QVERIFY2(linesStartingWith(s, QStringLiteral("ABNORMAL_EOF position=")).first().endsWith(
                     QStringLiteral(" network-error=true")),
                 qPrintable(linesStartingWith(s, QStringLiteral("ABNORMAL_EOF position=")).first()));
        QTRY_VERIFY_WITH_TIMEOUT(!linesStartingWith(s, QStringLiteral("OPEN_FAILURE_RETRY_OK ")).isEmpty(), 20000);
        QCOMPARE(videoPlays(s), 2);
        // The rest plays to the real end.
        QTRY_VERIFY_WITH_TIMEOUT(state.notifiers()->flags().completed, 30000);
        QVERIFY(positionSeconds(state) > 88.0);
        QVERIFY(s.logLines().filter(QStringLiteral("VIDEO_FALLBACK_TRIGGER")).isEmpty());
        s.stop();
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestPlayerFailuresEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_failures_e2e.moc"
