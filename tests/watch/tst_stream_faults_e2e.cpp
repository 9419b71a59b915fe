// Stream faults through the stand-in service and the real libmpv: a stream
// that stops sending in the middle of play, and one that never sends
// anything, each end in a retry with a fresh "video.play" whose address
// plays, within 30 s.
#include "AwaitTask.h"
#include "SessionOnStandIn.h"
#include "models/PlayInfo.h"
#include "playback/session/SessionContext.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QElapsedTimer>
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

// Where the player is, as the session last heard it. Not the published bar
// position: that is only published while the controls show, and they hide
// after a few idle seconds of play, long before a mid-play stall is retried.
double positionSeconds(const PlayerViewState &state)
{
    return state.context().ui->playbackTimes().positionSeconds();
}

} // namespace

class TestStreamFaultsEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

    // The first "video.play" hands out an address whose server goes silent
    // (after `stallAfter` bytes, or at once); the second a good one.
    void faultEndsInAWorkingRetry_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("midPlay");
        // About 10 s of the 90 s clip, which is longer than the abnormal-end
        // tolerance (60 s): an early end of it is caught too. The silence
        // outlasts the stall watch (20 s) but not by much: every reconnect
        // libmpv makes holds one of the stand-in's few server threads.
        QTest::newRow("stalls mid-play") << "&stall_after=400000&stall_ms=22000" << true;
        // Longer than libmpv's own 15 s network time-out: its reconnects give
        // up and the hole they leave is damaged data, which is no fault of
        // the video output (no compatibility mode, no reopen of the dead
        // address) and the retry still comes within 30 s.
        QTest::newRow("silent for 40 s mid-play") << "&stall_after=160000&stall_ms=40000" << true;
        // The open timeout (or libmpv's own network timeout) ends this one.
        QTest::newRow("sends nothing") << "&stall_ms=60000" << false;
    }
    void faultEndsInAWorkingRetry()
    {
        QFETCH(QString, fault);
        QFETCH(bool, midPlay);
        SessionOnStandIn s;
        if (!s.problem().isEmpty())
            QSKIP(qPrintable(s.problem()));
        int resolved = 0;
        s.resolveWith([&s, &resolved, fault](PlayRequest r, RequestToken) -> QCoro::Task<PlayInfo> {
            auto resolving = s.catalog.resolvePlay(r.videoId, r.part, r.line);
            PlayInfo info = co_await resolving;
            if (++resolved == 1) {
                for (PlayQuality &q : info.qualities)
                    q.url += (q.url.contains(QLatin1Char('?')) ? QString() : QStringLiteral("?x=1")) + fault;
                info.url += (info.url.contains(QLatin1Char('?')) ? QString() : QStringLiteral("?x=1")) + fault;
            }
            co_return info;
        });
        PlayerViewState &state = s.start(demoEpisode(QStringLiteral("第2集")));
        QTRY_VERIFY_WITH_TIMEOUT(s.logLines().contains(QStringLiteral("open ok")), 20000);
        // (the single-file clip of the episode: one request, one stall)
        QElapsedTimer faultSince;
        faultSince.start();
        if (midPlay) {
            // It plays from what came before the stall, then waits for more.
            QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(state) > 1.0, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(state.notifiers()->flags().buffering, 30000);
            faultSince.restart();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!s.logLines().filter(QStringLiteral("OPEN_FAILURE_RETRY key=")).isEmpty(), 30000);
        QVERIFY2(faultSince.elapsed() < 30000, qPrintable(QString::number(faultSince.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(s.logLines().contains(QStringLiteral("OPEN_FAILURE_RETRY_OK quality=%1")
                                                           .arg(state.notifiers()->uiState().qualityLabel)),
                                 15000);
        QCOMPARE(videoPlays(s), 2);
        // The retry's address plays: the position moves on, no error stays.
        const double at = positionSeconds(state);
        QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(state) > at + 1.0, 35000);
        QVERIFY(state.notifiers()->flags().playing);
        QVERIFY(!state.notifiers()->uiState().playbackError.has_value());
        QVERIFY(s.logLines().filter(QStringLiteral("VIDEO_FALLBACK_TRIGGER")).isEmpty());
        QVERIFY(s.logLines().filter(QStringLiteral("VIDEO_COMPATIBILITY")).isEmpty());
        QVERIFY(!state.context().compatibility);
        s.stop();
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestStreamFaultsEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stream_faults_e2e.moc"
