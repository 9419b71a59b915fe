// A play request through the bridge and the stand-in service to the real
// libmpv and the video surface: it plays, the history reports the watched
// positions and the next episode starts by itself near the end.
#include "AwaitTask.h"
#include "MediaFixture.h"
#include "models/PlayInfo.h"
#include "SessionOnStandIn.h"
#include "VideoSurface.h"
#include "playback/session/ViewerAdjustments.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <algorithm>

#include <QGuiApplication>
#include <QSGRendererInterface>
#include <QtTest>
#include <clocale>

using namespace tavik;
using namespace tavik::test;

namespace {

QList<SessionOnStandIn::Received> commandsNamed(const SessionOnStandIn &s, const QString &command)
{
    QList<SessionOnStandIn::Received> out;
    for (const auto &r : s.received()) {
        if (r.command == command)
            out << r;
    }
    return out;
}

double positionSeconds(PlayerViewState &state) { return state.notifiers()->position().positionSeconds(); }

bool logged(SessionOnStandIn &s, const QString &prefix)
{
    const QStringList lines = s.logLines();
    return std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.startsWith(prefix); });
}

// The share of the picture's pixels that are not black, in what the window shows.
double pictureShare(SessionOnStandIn &s)
{
    const QRectF box = s.surface().mapRectToScene(s.surface().videoRect());
    const QImage shot = s.window().grabWindow().convertToFormat(QImage::Format_RGB32);
    const QRect area = box.toAlignedRect().intersected(shot.rect()).adjusted(4, 4, -4, -4);
    if (area.isEmpty())
        return 0;
    int lit = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4) {
        for (int x = area.left(); x <= area.right(); x += 4) {
            ++all;
            lit += qGray(shot.pixel(x, y)) > 24 ? 1 : 0;
        }
    }
    return double(lit) / all;
}

} // namespace

class TestPlaybackSessionEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

    void playsReportsAndGoesOn()
    {
        SessionOnStandIn s;
        if (!s.problem().isEmpty())
            QSKIP(qPrintable(s.problem()));
        QVERIFY2(s.signIn(), qPrintable(s.problem()));
        int nextAsked = 0;
        PlayerViewState &state = s.start(demoEpisode(QStringLiteral("第1集")), [&] {
            ++nextAsked;
            s.switchTo(demoEpisode(QStringLiteral("第2集")));
        });

        // It plays: the first frame is shown and the position moves.
        QTRY_VERIFY_WITH_TIMEOUT(s.logLines().contains(QStringLiteral("open ok")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(s.surface().firstFrameShown(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(state) > 0.5, 20000);
        QVERIFY(state.notifiers()->flags().playing);
        const auto plays = commandsNamed(s, QStringLiteral("video.play"));
        QCOMPARE(plays.size(), 1);
        QCOMPARE(plays.first().thread, QStringLiteral("tavik-rust-bridge-worker-1"));
        QCOMPARE(plays.first().payload.value("part", std::string()), std::string("第1集"));

        // A jump of more than 15 s reports at the first tick after it.
        awaitTask(state.context().pipeline.player->seek(40.0));
        QTRY_VERIFY_WITH_TIMEOUT(!commandsNamed(s, QStringLiteral("catalog.put_remote_history")).isEmpty(), 20000);
        const auto report = commandsNamed(s, QStringLiteral("catalog.put_remote_history")).first().payload;
        const qint64 reported = report.value("time_point", qint64(0));
        QVERIFY2(reported >= 40000 && reported <= 43000, std::to_string(reported).c_str());
        QCOMPARE(report.value("part", std::string()), std::string("第1集"));

        // A pause reports the paused second at once (after the report of the
        // jump to 60 s).
        awaitTask(state.context().pipeline.player->seek(60.0));
        QTRY_VERIFY_WITH_TIMEOUT(commandsNamed(s, QStringLiteral("catalog.put_remote_history")).size() == 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(state) >= 61.2, 20000);
        awaitTask(state.context().pipeline.player->pause());
        QTRY_VERIFY_WITH_TIMEOUT(commandsNamed(s, QStringLiteral("catalog.put_remote_history")).size() == 3, 20000);
        const qint64 paused = commandsNamed(s, QStringLiteral("catalog.put_remote_history")).last().payload.value(
            "time_point", qint64(0));
        QVERIFY2(paused >= 61000 && paused <= 63000, std::to_string(paused).c_str());
        QVERIFY(s.logLines().contains(QStringLiteral("HISTORY_FLUSH reason=pause second=%1").arg(paused / 1000)));

        // Near the end the next episode starts by itself.
        awaitTask(state.context().pipeline.player->play());
        awaitTask(state.context().pipeline.player->seek(86.0));
        QTRY_COMPARE_WITH_TIMEOUT(nextAsked, 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(commandsNamed(s, QStringLiteral("video.play")).size(), 2, 20000);
        QCOMPARE(commandsNamed(s, QStringLiteral("video.play")).last().payload.value("part", std::string()),
                 std::string("第2集"));
        QTRY_VERIFY_WITH_TIMEOUT(s.logLines().filter(QStringLiteral("open ok")).size() == 2, 20000);
        QVERIFY(!s.logLines().filter(QStringLiteral("AUTO_NEXT_PART_REQUEST ")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(state.notifiers()->flags().playing, 20000);
        QVERIFY(s.logLines().filter(QStringLiteral("OPEN_ERROR")).isEmpty());
        s.stop();
    }

    // Three quick switches while the service takes 1.5 s for each
    // "video.play": an episode left while its request still waits behind the
    // one before gives it up, so the service never sees it; the last episode
    // is asked for and plays.
    void quickSwitchesAskOnlyForTheLastEpisode()
    {
        QStringList steps;
        for (int i = 0; i < 6; ++i)
            steps << QStringLiteral(R"({"delay_ms": 1500})");
        SessionOnStandIn s(QStringLiteral(R"({"video.play": [%1]})").arg(steps.join(u',')));
        if (!s.problem().isEmpty())
            QSKIP(qPrintable(s.problem()));
        s.start(demoEpisode(QStringLiteral("第1集")));
        QTRY_VERIFY_WITH_TIMEOUT(s.logLines().contains(QStringLiteral("open ok")), 20000);
        const auto asked = [&s](const QString &part) {
            return !s.logLines().filter(QStringLiteral("PLAYBACK_REQUEST ")).filter(QStringLiteral("part=") + part).isEmpty();
        };
        // Each switch as soon as the one before has sent its request.
        for (const QString &part : {QStringLiteral("第2集"), QStringLiteral("第3集"), QStringLiteral("第4集")}) {
            s.switchTo(demoEpisode(part));
            QTRY_VERIFY_WITH_TIMEOUT(asked(part), 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(s.logLines().filter(QStringLiteral("open ok")).size() == 2, 20000);
        QStringList sent;
        for (const auto &r : commandsNamed(s, QStringLiteral("video.play")))
            sent << QString::fromStdString(r.payload.value("part", std::string()));
        // 第2集 was with the service already; 第3集 waited behind it and was given up.
        QCOMPARE(sent, QStringList({QStringLiteral("第1集"), QStringLiteral("第2集"), QStringLiteral("第4集")}));
        QVERIFY(s.logLines().filter(QStringLiteral("OPEN_ERROR")).isEmpty());
        QVERIFY(s.logLines().filter(QStringLiteral("SOURCE_QUALITY")).size() == 2);
        s.stop();
    }

    // Under Xvfb libmpv decodes in software ("hwdec-current" is "no"): the
    // fall-back is confirmed, the other copy-back decoder tried once, and the
    // case left to the performance guard; the guard's snapshot reads libmpv.
    void softwareDecodingIsTriedOnceMoreThenLeftToTheGuard()
    {
        SessionOnStandIn s;
        if (!s.problem().isEmpty())
            QSKIP(qPrintable(s.problem()));
        QVERIFY2(s.signIn(), qPrintable(s.problem()));
        s.start(demoEpisode(QStringLiteral("第1集")), [] {});
        QTRY_VERIFY_WITH_TIMEOUT(s.logLines().contains(QStringLiteral("open ok")), 20000);
        const auto lines = [&s](const QString &prefix) { return s.logLines().filter(QRegularExpression("^" + QRegularExpression::escape(prefix))); };
        QTRY_VERIFY_WITH_TIMEOUT(!lines("HWDEC_CURRENT value=no").isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!lines("HWDEC_FALLBACK_ALT_SWITCH from=").isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!lines("HWDEC_FALLBACK_RECORDED non-4k quality=").isEmpty(), 20000);
        QCOMPARE(lines("HWDEC_FALLBACK_CONFIRMED intent=").size(), 2);
        QCOMPARE(lines("HWDEC_FALLBACK_ALT_SWITCH from=").size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!lines("PERF_SNAPSHOT reason=open enhance=off").isEmpty(), 20000);
        const QString snapshot = lines("PERF_SNAPSHOT reason=open").first();
        QVERIFY2(snapshot.contains(" vo=libmpv") && snapshot.contains(" hwdec-current=no"), qPrintable(snapshot));
        s.stop();
    }

    // The pipeline rebuilt for compatibility after a sign of trouble, then
    // left for 自动拷贝; the next episode opens (its source takes the stand-in
    // 1 s), the viewer turns 效率模式 on while it is asked for, at 1.5x: the
    // picture stays. The chain's scalers leave part of their weight tables
    // to whatever the heap held; that turned the picture black in about one
    // run in three here.
    void efficiencyAfterACompatibilityFallbackKeepsThePicture()
    {
        SessionOnStandIn s(QStringLiteral(R"({"video.play": [{}, {"delay_ms": 1000}]})"));
        if (!s.problem().isEmpty())
            QSKIP(qPrintable(s.problem()));
        QVERIFY2(s.signIn(), qPrintable(s.problem()));
        PlayerViewState &state = s.start(demoEpisode(QStringLiteral("第1集")), [] {});
        QTRY_VERIFY_WITH_TIMEOUT(logged(s, QStringLiteral("open ok")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(state) > 0.5, 20000);
        state.probe().recentVideoOutputError = true;
        state.fallback().scheduleFallbackProbeSoon(QStringLiteral("mpv-log"));
        QTRY_VERIFY_WITH_TIMEOUT(logged(s, QStringLiteral("VIDEO_FALLBACK_OPEN_OK")), 20000);
        state.applyDecodeMode(VideoDecodeMode::AutoCopy);
        QTRY_VERIFY_WITH_TIMEOUT(logged(s, QStringLiteral("VIDEO_DECODE_MODE_RELOAD_OK mode=autoCopy")), 20000);
        QVERIFY(!state.compatibility());
        awaitTask(state.adjustments()->setPlaybackSpeed(1.5));

        s.switchTo(demoEpisode(QStringLiteral("第2集")));
        QTRY_VERIFY_WITH_TIMEOUT(logged(s, QStringLiteral("PLAYBACK_REQUEST id=1001 cid=1 play=tavik part=第2集")), 20000);
        state.applyEnhanceMode(EnhanceMode::Efficiency);
        QTRY_VERIFY_WITH_TIMEOUT(logged(s, QStringLiteral("ENHANCE efficiency ")), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(state.notifiers()->uiState().enhanceMode == EnhanceMode::Efficiency, 20000);
        const double from = positionSeconds(state);
        QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(state) > from + 1.0, 20000);
        QVERIFY(std::abs(state.notifiers()->uiState().playbackSpeed - 1.5) < 0.01);
        double share = 0;
        QTRY_VERIFY2_WITH_TIMEOUT((share = pictureShare(s)) > 0.3, qPrintable(QString::number(share)), 20000);
        s.stop();
    }

    // 效率模式 on while the first episode plays, then the next episode: the
    // picture shows through the chain on both.
    void efficiencyKeepsThePictureOnTheNextEpisode()
    {
        SessionOnStandIn s;
        if (!s.problem().isEmpty())
            QSKIP(qPrintable(s.problem()));
        QVERIFY2(s.signIn(), qPrintable(s.problem()));
        PlayerViewState &state = s.start(demoEpisode(QStringLiteral("第1集")), [] {});
        QTRY_VERIFY_WITH_TIMEOUT(logged(s, QStringLiteral("open ok")), 20000);
        state.applyEnhanceMode(EnhanceMode::Efficiency);
        QTRY_VERIFY_WITH_TIMEOUT(logged(s, QStringLiteral("ENHANCE efficiency ")), 30000);
        double share = 0;
        QTRY_VERIFY2_WITH_TIMEOUT((share = pictureShare(s)) > 0.3, qPrintable(QString::number(share)), 20000);
        s.switchTo(demoEpisode(QStringLiteral("第2集")));
        QTRY_VERIFY_WITH_TIMEOUT(s.logLines().filter(QStringLiteral("open ok")).size() == 2, 20000);
        const double from = positionSeconds(state);
        QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(state) > from + 1.0, 20000);
        QTRY_VERIFY2_WITH_TIMEOUT((share = pictureShare(s)) > 0.3, qPrintable(QString::number(share)), 20000);
        s.stop();
    }

    // Two quick decoding choices: libmpv decodes with the last one's hwdec.
    void twoQuickDecodingChoicesLeaveTheLastOnesHwdec()
    {
        SessionOnStandIn s;
        if (!s.problem().isEmpty())
            QSKIP(qPrintable(s.problem()));
        QVERIFY2(s.signIn(), qPrintable(s.problem()));
        PlayerViewState &state = s.start(demoEpisode(QStringLiteral("第1集")), [] {});
        QTRY_VERIFY_WITH_TIMEOUT(logged(s, QStringLiteral("open ok")), 20000);
        state.applyDecodeMode(VideoDecodeMode::AutoCopy);
        state.applyDecodeMode(VideoDecodeMode::Gpu);
        QTRY_VERIFY_WITH_TIMEOUT(logged(s, QStringLiteral("VIDEO_DECODE_MODE_HOTSWAP_OK mode=gpu")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!state.context().pipelineChanges.busy(), 20000);
        const QString hwdec = awaitTask(state.context().pipeline.player->getProperty(QStringLiteral("hwdec")));
        QCOMPARE(hwdec, QStringLiteral("d3d11va-copy"));
        QCOMPARE(state.notifiers()->uiState().decodeMode, VideoDecodeMode::Gpu);
        s.stop();
    }

    // An address the server refuses with 403: the open fails, one retry asks
    // for fresh sources and reopens, and when that fails too the viewer sees
    // the error.
    void refusedAddressEndsInAnErrorAfterOneRetry()
    {
        SessionOnStandIn s;
        if (!s.problem().isEmpty())
            QSKIP(qPrintable(s.problem()));
        if (!MediaFixture::instance().errorText().isEmpty())
            QSKIP(qPrintable(MediaFixture::instance().errorText()));
        int resolved = 0;
        s.resolveWith([&resolved](PlayRequest, RequestToken) -> QCoro::Task<PlayInfo> {
            ++resolved;
            PlayQuality quality;
            quality.url = MediaFixture::instance().url(QStringLiteral("/forbidden.mp4")) + QStringLiteral("?sign=SECRET");
            quality.label = QStringLiteral("1080P");
            PlayInfo info;
            info.url = quality.url;
            info.label = quality.label;
            info.qualities = {quality};
            co_return info;
        });
        PlayerViewState &state = s.start(demoEpisode(QStringLiteral("第1集")));
        QTRY_VERIFY_WITH_TIMEOUT(!s.logLines().filter(QStringLiteral("OPEN_FAILURE_RETRY key=")).isEmpty(), 30000);
        QVERIFY(s.logLines().contains(QStringLiteral("OPEN_FAILURE_RETRY key=1001|tavik|第1集|open-retry-1 quality=1080P")));
        QTRY_VERIFY_WITH_TIMEOUT(state.notifiers()->uiState().playbackError.has_value(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(state.notifiers()->toast().message.startsWith(QStringLiteral("播放失败：")), 30000);
        QCOMPARE(resolved, 2);
        QVERIFY(!s.logLines().filter(QStringLiteral("PLAYBACK_REFRESH_OK reason=open-failure ")).isEmpty());
        QVERIFY(!s.logLines().join('\n').contains(QStringLiteral("SECRET")));
        QVERIFY(!state.notifiers()->toast().message.contains(QStringLiteral("SECRET")));
        s.stop();
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestPlaybackSessionEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playback_session_e2e.moc"
