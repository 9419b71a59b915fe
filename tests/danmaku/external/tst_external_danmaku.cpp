// The outside comments of a playback session against the stand-in service:
// the automatic match at an open, insertion in chunks, switch-off, reload,
// manual attach and the dialog's entry, on virtual time.
#include "AwaitTask.h"
#include "RecordingBuckets.h"
#include "SessionTestSupport.h"
#include "StandInExternal.h"
#include "StandInJournal.h"
#include "bridge/ServiceLibrary.h"
#include "danmaku/DanmakuPipeline.h"
#include "danmaku/external/ExternalDanmakuController.h"
#include "services/CatalogService.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QFile>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// Upper limit in milliseconds for waits in real time. The service library answers in real time
// even though the session's timers run on virtual time.
constexpr int kWait = 20000;

// Only title and part are set here; the id and line stay those of the fixture's episode, which is
// why a reload is logged with id=v42 play=line1.
PlayRequest playing(const QString &title, const QString &part)
{
    PlayRequest r = episode(part);
    r.title = title;
    return r;
}

ExternalAnime series(qint64 id, const QString &title)
{
    ExternalAnime a;
    a.id = id;
    a.title = title;
    return a;
}

ExternalEpisode externalEpisode(qint64 id, const QString &title)
{
    ExternalEpisode e;
    e.id = id;
    e.title = title;
    return e;
}

// One player session with outside comments, its buckets and the stand-in's
// transport.
struct ExternalSession {
    // The session starts first, because the buckets and the controller both work on its
    // DanmakuFields. The dialog callback captures `this`, so the object must stay where it was
    // built.
    ExternalSession(BridgeClient *client, std::optional<PlayRequest> request)
    {
        fixture.start(request);
        // The fixture does not run the real opening here, so the key that marks the current
        // playback is set by hand. Without a request there is no key either.
        if (request)
            context().openKey = playRequestKey(*request);
        buckets = std::make_unique<RecordingBuckets>(fixture.state().danmaku());
        catalog = std::make_unique<CatalogService>(scriptedBridgeTransport(client, script));
        ExternalDanmakuController::Dependencies deps;
        deps.catalog = catalog.get();
        // Opening a dialog only stores its seed, so a test can inspect the seed and call its
        // attach and switchOff later.
        deps.openDialog = [this](ExternalDanmakuDialogSeed seed) { dialogs.push_back(std::move(seed)); };
        controller = std::make_unique<ExternalDanmakuController>(fixture.state().sharedContext(),
                                                                 fixture.state().danmaku(), *buckets, deps);
        counting = std::make_shared<CountingScheduler>(fixture.time.scheduler());
        // Installed after the session has started, so `yields` counts only what the test itself
        // sets off. Timers still go to the fixture's virtual clock.
        Scheduler::setInstance(counting);
    }
    // Puts the fixture's scheduler back while it is still alive; otherwise the global one would
    // keep a reference to a destroyed object. The deleter does nothing because the fixture owns
    // that scheduler.
    ~ExternalSession() { Scheduler::setInstance(std::shared_ptr<Scheduler>(&fixture.time.scheduler(), [](auto *) {})); }

    SessionContext &context() { return *fixture.state().sharedContext(); }
    // Returns a reference that shows later changes; a test that compares before and after has to
    // take a copy.
    const PlayerUiState &ui() { return context().ui->copies().ui; }
    QString toast() { return context().ui->copies().statusMessage; }
    DanmakuFields &fields() { return fixture.state().danmaku(); }
    QStringList externalLog() { return fixture.logLinesStartingWith(QStringLiteral("DANMAKU_EXTERNAL")); }

    // The open path's part: the source reset, then the match, not awaited.
    void open()
    {
        const std::optional<PlayRequest> request = context().request();
        // The reset has to come before the match, so that the new match is not the one it cancels.
        controller->resetExternalForSource(request);
        startIgnoringFailure(controller->autoMatchExternalDanmaku(context().openKey.value_or(QString()), request));
    }
    // Another episode of the same view: a new open key.
    void switchEpisode(const QString &part)
    {
        // Changes the part and derives a new key from it. The controller is not told, so running
        // work has to notice by itself that the playback moved on.
        PlayRequest next = *context().request();
        next.part = part;
        context().config.request = next;
        context().openKey = playRequestKey(next);
    }

    // Members are destroyed from last to first: the controller goes before the catalogue and
    // buckets it uses, and the session goes last because the others refer to it.
    SessionFixture fixture;
    std::shared_ptr<ExternalScript> script = std::make_shared<ExternalScript>();
    std::unique_ptr<RecordingBuckets> buckets;
    std::unique_ptr<CatalogService> catalog;
    std::unique_ptr<ExternalDanmakuController> controller;
    std::shared_ptr<CountingScheduler> counting;
    std::vector<ExternalDanmakuDialogSeed> dialogs;
};

// Walks the buckets instead of reading a counter, so it can be used to check danmakuTotal and
// boundCommentCount.
int externalCount(const DanmakuFields &fields)
{
    int n = 0;
    for (const auto &[second, bucket] : fields.danmakuBuckets)
        n += int(std::count_if(bucket.begin(), bucket.end(),
                               [](const DanmakuComment &c) { return c.source == kDanmakuSourceExternal; }));
    return n;
}

} // namespace

class TestExternalDanmaku : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_data;
    // Shared by the tests in this class; what differs from test to test lives in ExternalSession
    // and its script.
    std::unique_ptr<BridgeClient> m_client;

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, so no test runs with a null client.
        QFile library(testBinDir() + QLatin1Char('/') + bridge::kServiceLibraryFileName);
        if (!library.exists())
            QSKIP("the stand-in service library is not built");
        m_data = std::make_unique<TempDataDir>();
        // Cleared before the client is made, so a value inherited from the shell does not carry
        // over into these tests.
        qunsetenv("TAVIK_DEVSERVICE_SCENARIO");
        BridgeOptions options;
        options.library.directory = testBinDir();
        m_client = std::make_unique<BridgeClient>(options);
    }

    // Ends the client while the data directory still stands; m_data goes only with the test
    // object.
    void cleanupTestCase() { m_client.reset(); }

    // The rows go from a full match, through a match without comments, to three ways of finding
    // nothing. A bound episode of 0 also means that externalMatched must stay false.
    void automaticMatch_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("toast"); // empty: no match toast
        QTest::addColumn<qint64>("boundEpisode"); // 0: none
        QTest::newRow("attached") << QStringLiteral(u"星海旅人") << QStringLiteral(u"第3集")
                                  << QStringLiteral(u"星海旅人 / 第3话") << QStringLiteral(u"当前为双弹幕模式，外部弹幕数：420")
                                  << QStringList{QStringLiteral("DANMAKU_EXTERNAL anime=7101 episode=7101003 count=420")}
                                  << QStringLiteral(u"已自动匹配《星海旅人》 第3集（420条）") << qint64(7101003);
        // An episode without comments still counts as a match: it is bound and logged with
        // count=0, and only the toast differs.
        QTest::newRow("episode without comments")
            << QStringLiteral(u"樱色协奏曲") << QStringLiteral(u"第12集") << QStringLiteral(u"樱色协奏曲 / 第12话")
            << QStringLiteral(u"当前为双弹幕模式，外部弹幕数：0")
            << QStringList{QStringLiteral("DANMAKU_EXTERNAL anime=7103 episode=7103012 count=0")}
            << QStringLiteral(u"已自动匹配《樱色协奏曲》 第12集（该集暂无外部弹幕）") << qint64(7103012);
        // Episodes are matched by number and not by wording: the 5 in 第5集 finds "Episode 5".
        QTest::newRow("english episode titles")
            << QStringLiteral(u"雾都侦探事务所") << QStringLiteral(u"第5集") << QStringLiteral(u"雾都侦探事务所 / Episode 5")
            << QStringLiteral(u"当前为双弹幕模式，外部弹幕数：180")
            << QStringList{QStringLiteral("DANMAKU_EXTERNAL anime=7104 episode=7104005 count=180")}
            << QStringLiteral(u"已自动匹配《雾都侦探事务所》 第5集（180条）") << qint64(7104005);
        QTest::newRow("nothing found") << QStringLiteral(u"不存在的番剧") << QStringLiteral(u"第1集")
                                       << QStringLiteral(u"未匹配到外部弹幕") << QStringLiteral(u"站内弹幕仍会正常显示")
                                       << QStringList() << QString() << qint64(0);
        // The series is found but has no episode 13. The label keeps the series title, while
        // nothing is bound or logged.
        QTest::newRow("no such episode") << QStringLiteral(u"星海旅人") << QStringLiteral(u"第13集")
                                         << QStringLiteral(u"星海旅人") << QStringLiteral(u"未匹配到 第13集 的外部弹幕")
                                         << QStringList() << QString() << qint64(0);
        // The title fits exactly, yet a film is refused for part 2. This is the one row where
        // nothing is bound and a line is still logged.
        QTest::newRow("film for a later episode")
            << QStringLiteral(u"纸飞机") << QStringLiteral(u"第2集") << QStringLiteral(u"未匹配到外部弹幕")
            << QStringLiteral(u"已跳过剧场版/特别篇弱匹配")
            << QStringList{QStringLiteral(u"DANMAKU_EXTERNAL_SKIP_FEATURE anime=7109 title=纸飞机 part=第2集")}
            << QString() << qint64(0);
    }
    void automaticMatch()
    {
        QFETCH(QString, title);
        QFETCH(QString, part);
        QFETCH(QString, label);
        QFETCH(QString, detail);
        QFETCH(QStringList, log);
        QFETCH(QString, toast);
        QFETCH(qint64, boundEpisode);
        ExternalSession s(m_client.get(), playing(title, part));
        s.open();
        // Holds right after open() without a turn of the event loop, since the match runs up to
        // its first wait inside the call.
        QCOMPARE(s.ui().externalDanmakuLabel, QStringLiteral(u"自动匹配中"));
        QVERIFY(s.ui().externalDanmakuBusy);
        QTRY_VERIFY_WITH_TIMEOUT(!s.ui().externalDanmakuBusy, kWait);
        QCOMPARE(s.ui().externalDanmakuLabel, label);
        QCOMPARE(s.ui().externalDanmakuDetail, detail);
        QCOMPARE(s.externalLog(), log);
        if (!toast.isEmpty())
            QCOMPARE(s.toast(), toast);
        QCOMPARE(s.fields().boundEpisode ? s.fields().boundEpisode->id : 0, boundEpisode);
        QCOMPARE(s.fields().externalMatched, boundEpisode != 0);
        // Only outside comments are in this session, so the bound count, the total and the real
        // content of the buckets must agree. In the rows without a match they are all 0.
        QCOMPARE(s.fields().boundCommentCount, externalCount(s.fields()));
        QCOMPARE(s.fields().danmakuTotal, externalCount(s.fields()));
    }

    // A failure shows as the status and in the log, its addresses redacted.
    void failureIsShownRedacted()
    {
        ExternalSession s(m_client.get(), playing(QStringLiteral(u"星海旅人"), QStringLiteral(u"第3集")));
        // The failure is set for the episode list, which is asked for after the series was found;
        // that is why the logged stack ends in fetchExternalEpisodes.
        s.script->failures.emplace(
            QStringLiteral("danmaku.get_external_episodes"),
            AppError(QStringLiteral(u"外部弹幕服务失败"), QStringLiteral("GET https://u:p@dm.example/ep?token=s3cret#x")));
        s.open();
        QTRY_VERIFY_WITH_TIMEOUT(!s.ui().externalDanmakuBusy, kWait);
        // The user part is dropped, query and fragment are each replaced by a marker, and host and
        // path stay readable. The same text goes to the status and the log.
        const QString redacted = QStringLiteral(u"外部弹幕服务失败: GET https://dm.example/ep?<redacted>#<redacted>");
        QCOMPARE(s.ui().externalDanmakuLabel, QStringLiteral(u"外部弹幕接入失败"));
        QCOMPARE(s.ui().externalDanmakuDetail, redacted);
        QCOMPARE(s.externalLog(),
                 (QStringList{QStringLiteral("DANMAKU_EXTERNAL_ERROR ") + redacted,
                              QStringLiteral("DANMAKU_EXTERNAL_STACK autoMatchExternalDanmaku > fetchExternalEpisodes")}));
        // Looks through the whole log, because other lines could carry the error text too.
        QVERIFY(!s.fixture.logLines().join(u'\n').contains(QStringLiteral("s3cret")));
    }

    // 2,500 comments go in as 1000, 1000 and 500 with a turn of the event loop
    // between; a switch of episode during a turn stops the rest.
    void insertionInChunks_data()
    {
        QTest::addColumn<bool>("switchDuringYield");
        QTest::newRow("undisturbed") << false;
        QTest::newRow("episode switched") << true;
    }
    void insertionInChunks()
    {
        QFETCH(bool, switchDuringYield);
        ExternalSession s(m_client.get(), playing(QStringLiteral(u"星海旅人"), QStringLiteral(u"第1集")));
        s.open();
        QTRY_VERIFY_WITH_TIMEOUT(!s.buckets->chunkSizes.isEmpty(), kWait);
        // The match stands still after the first chunk: its zero delay is a timer on the virtual
        // clock, which moves only when the test advances it.
        QCOMPARE(s.buckets->chunkSizes, QList<int>{1000});
        QCOMPARE(s.counting->yields, 1);
        QVERIFY(s.ui().externalDanmakuBusy);
        if (switchDuringYield)
            s.switchEpisode(QStringLiteral(u"第2集"));
        // Advancing by zero runs the timers that are due, including the one set while it runs, so
        // both remaining chunks go in during this one call.
        s.fixture.time.advance(std::chrono::milliseconds(0));
        if (switchDuringYield) {
            // The 1000 comments already added stay. The stopped match no longer touches the
            // status, so it still reads busy, and no result line is logged.
            QCOMPARE(s.buckets->chunkSizes, QList<int>{1000});
            QCOMPARE(s.fields().danmakuTotal, 1000);
            QVERIFY(s.ui().externalDanmakuBusy);
            QCOMPARE(s.externalLog(), QStringList());
            return;
        }
        QCOMPARE(s.buckets->chunkSizes, (QList<int>{1000, 1000, 500}));
        // Three chunks need two turns, since none is asked for after the last.
        QCOMPARE(s.counting->yields, 2);
        QCOMPARE(s.fields().danmakuTotal, 2500);
        QCOMPARE(s.ui().externalDanmakuDetail, QStringLiteral(u"当前为双弹幕模式，外部弹幕数：2500"));
        QCOMPARE(s.externalLog(), QStringList{QStringLiteral("DANMAKU_EXTERNAL anime=7101 episode=7101001 count=2500")});
    }

    // A running match is stopped by a switch-off, a reload, a manual attach
    // and a new source: its comments, held back until then, add nothing.
    void supersededMatchAddsNothing_data()
    {
        // `chunks` counts the lists that reach the buckets and `commentReplies` the comment
        // replies that come back. Reload and attach send a second request, so they expect 2
        // replies but 1 list: the replacement's, as the first match must add nothing.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("chunks");
        QTest::addColumn<int>("commentReplies");
        QTest::newRow("switch-off") << QStringLiteral("disable") << QStringLiteral(u"已关闭") << 0 << 1;
        QTest::newRow("reload") << QStringLiteral("reload") << QStringLiteral(u"星海旅人 / 第3话") << 1 << 2;
        QTest::newRow("manual attach") << QStringLiteral("attach") << QStringLiteral(u"星海旅人 / 第2话") << 1 << 2;
        // A new source only resets; no new match is started here, so the label stays at the state
        // the reset gives it.
        QTest::newRow("new source") << QStringLiteral("source") << QStringLiteral(u"自动匹配中") << 0 << 1;
    }
    void supersededMatchAddsNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, label);
        QFETCH(int, chunks);
        QFETCH(int, commentReplies);
        const QString comments = QStringLiteral("danmaku.get_external_comments");
        ExternalSession s(m_client.get(), playing(QStringLiteral(u"星海旅人"), QStringLiteral(u"第3集")));
        s.script->hold.insert(comments);
        s.open();
        // At this point the first match has its series and episode and waits for the comments, the
        // last moment at which it can still be overtaken.
        QTRY_COMPARE_WITH_TIMEOUT(s.script->held, 1, kWait);
        if (action == QStringLiteral("disable")) {
            s.controller->disableExternalDanmaku();
        } else if (action == QStringLiteral("reload")) {
            s.controller->reloadExternalDanmaku();
        } else if (action == QStringLiteral("attach")) {
            // The controller is passed as an argument and not captured. Arguments are copied into
            // the coroutine's frame, while captures would die with the temporary lambda at the end
            // of this statement.
            startIgnoringFailure([](ExternalDanmakuController *c) -> QCoro::Task<void> {
                co_await c->attachExternalDanmaku(series(7101, QStringLiteral(u"星海旅人")),
                                                  externalEpisode(7101002, QStringLiteral(u"第2话")));
            }(s.controller.get()));
        } else {
            s.controller->resetExternalForSource(s.context().request());
        }
        // Lets the old request go on as well as the replacement's, so the late reply really
        // arrives and has to be thrown away.
        s.script->release();
        // Without this wait the checks below could pass simply because the old reply had not come
        // back yet.
        QTRY_COMPARE_WITH_TIMEOUT(s.script->answered.count(comments), commentReplies, kWait);
        // After a bare source reset no match is left to clear the busy flag, so that row does not
        // wait for it.
        if (action != QStringLiteral("source"))
            QTRY_VERIFY_WITH_TIMEOUT(!s.ui().externalDanmakuBusy, kWait);
        QCOMPARE(s.ui().externalDanmakuLabel, label);
        QCOMPARE(s.buckets->chunkSizes.size(), chunks);
        QCOMPARE(s.ui().externalDanmakuEnabled, action != QStringLiteral("disable"));
        // This line is written by automatic matches only. A reload starts one, while a manual
        // attach logs under DANMAKU_EXTERNAL_MANUAL.
        QCOMPARE(s.externalLog().filter(QStringLiteral("DANMAKU_EXTERNAL anime=")).size(),
                 action == QStringLiteral("reload") ? 1 : 0);
    }

    // The refusal comes before any effect: no status change, log line, request or timeline reset.
    void manualAttachWithoutRequestChangesNothing()
    {
        ExternalSession s(m_client.get(), std::nullopt);
        // A copy, since ui() returns a reference and would compare equal to itself.
        const PlayerUiState before = s.ui();
        try {
            awaitTask(s.controller->attachExternalDanmaku(series(7101, QStringLiteral(u"星海旅人")),
                                                          externalEpisode(7101002, QStringLiteral(u"第2话"))));
            QFAIL("the attach succeeded");
        } catch (const AppError &error) {
            QCOMPARE(error.toString(), QStringLiteral(u"当前没有可匹配的播放信息"));
        }
        QCOMPARE(s.ui(), before);
        QCOMPARE(s.externalLog(), QStringList());
        QVERIFY(s.script->sent.isEmpty());
        QCOMPARE(s.buckets->timelineResets, 0);
    }

    void manualAttach_data()
    {
        QTest::addColumn<qint64>("animeId");
        QTest::addColumn<QString>("animeTitle");
        QTest::addColumn<qint64>("episodeId");
        QTest::addColumn<QString>("episodeTitle");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("toast");
        QTest::newRow("comments") << qint64(7101) << QStringLiteral(u"星海旅人") << qint64(7101002)
                                  << QStringLiteral(u"第2话") << 420 << QStringLiteral(u"已接入外部弹幕（420 条）");
        QTest::newRow("none") << qint64(7103) << QStringLiteral(u"樱色协奏曲") << qint64(7103012)
                              << QStringLiteral(u"第12话") << 0 << QStringLiteral(u"已匹配当前分集，但该分集暂无外部弹幕");
    }
    void manualAttach()
    {
        QFETCH(qint64, animeId);
        QFETCH(QString, animeTitle);
        QFETCH(qint64, episodeId);
        QFETCH(QString, episodeTitle);
        QFETCH(int, count);
        QFETCH(QString, toast);
        ExternalSession s(m_client.get(), playing(QStringLiteral(u"星海旅人"), QStringLiteral(u"第3集")));
        // Starts from switched off, to show that a manual attach also switches the outside
        // comments on again.
        s.controller->disableExternalDanmaku();
        const int attached = awaitTask(s.controller->attachExternalDanmaku(series(animeId, animeTitle),
                                                                           externalEpisode(episodeId, episodeTitle)));
        QCOMPARE(attached, count);
        QCOMPARE(s.toast(), toast);
        QCOMPARE(s.ui().externalDanmakuLabel, animeTitle + QStringLiteral(" / ") + episodeTitle);
        QCOMPARE(s.ui().externalDanmakuDetail, QStringLiteral(u"当前为双弹幕模式，外部弹幕数：") + QString::number(count));
        QVERIFY(s.ui().externalDanmakuEnabled);
        QVERIFY(s.controller->externalDanmakuEnabled());
        QCOMPARE(s.fields().boundEpisode->id, episodeId);
        QCOMPARE(s.fields().boundCommentCount, count);
        // Stays false because the viewer chose the episode; an automatic match sets it.
        QVERIFY(!s.fields().externalMatched);
        QCOMPARE(externalCount(s.fields()), count);
        // One timeline reset for the switch-off, one for the attach.
        QCOMPARE(s.buckets->timelineResets, 2);
        const QString ids = QStringLiteral("anime=%1 episode=%2").arg(animeId).arg(episodeId);
        // The part logged is the one being played, not the one attached: episode 7101002 is 第2话,
        // yet the line says part=第3集.
        QCOMPARE(s.externalLog(), (QStringList{QStringLiteral("DANMAKU_EXTERNAL_DISABLE"),
                                               QStringLiteral(u"DANMAKU_EXTERNAL_MANUAL %1 part=第3集").arg(ids),
                                               QStringLiteral("DANMAKU_EXTERNAL_MANUAL_OK %1 count=%2").arg(ids).arg(count)}));
    }

    // An episode switch while the attach waits fails it with the text the
    // dialog shows; the comments are not added.
    void manualAttachAfterSwitchFails()
    {
        ExternalSession s(m_client.get(), playing(QStringLiteral(u"星海旅人"), QStringLiteral(u"第3集")));
        s.script->hold.insert(QStringLiteral("danmaku.get_external_comments"));
        // Empty until the attach fails, so the comparison below also catches an attach that went
        // through.
        std::optional<QString> failure;
        bool done = false;
        // Pointers to the controller and the locals are passed as arguments and so outlive the
        // lambda itself. `finished` is set after the try block, on success and on an AppError
        // alike.
        startIgnoringFailure([](ExternalDanmakuController *c, std::optional<QString> *out, bool *finished) -> QCoro::Task<void> {
            try {
                co_await c->attachExternalDanmaku(series(7101, QStringLiteral(u"星海旅人")),
                                                  externalEpisode(7101002, QStringLiteral(u"第2话")));
            } catch (const AppError &error) {
                *out = error.toString();
            }
            *finished = true;
        }(s.controller.get(), &failure, &done));
        QTRY_COMPARE_WITH_TIMEOUT(s.script->held, 1, kWait);
        QCOMPARE(s.ui().externalDanmakuLabel, QStringLiteral(u"处理中"));
        QVERIFY(s.ui().externalDanmakuBusy);
        // The switch happens while the comments are held, so the attach learns of it only when it
        // resumes.
        s.switchEpisode(QStringLiteral(u"第4集"));
        s.script->release();
        QTRY_VERIFY_WITH_TIMEOUT(done, kWait);
        QCOMPARE(failure, QStringLiteral(u"当前播放已切换，请重新打开外部弹幕设置"));
        QVERIFY(s.buckets->chunkSizes.isEmpty());
        // Skips the line written when the attach began; the error and its stack are what the
        // switch adds.
        QCOMPARE(s.externalLog().mid(1),
                 (QStringList{QStringLiteral(u"DANMAKU_EXTERNAL_MANUAL_ERROR 当前播放已切换，请重新打开外部弹幕设置"),
                              QStringLiteral("DANMAKU_EXTERNAL_MANUAL_STACK attachExternalDanmaku > fetchExternalComments")}));
    }

    // Switch-off empties the outside comments and stays for later opens;
    // reload brings them back (their keys were forgotten).
    void switchOffThenReload()
    {
        ExternalSession s(m_client.get(), playing(QStringLiteral(u"星海旅人"), QStringLiteral(u"第3集")));
        s.open();
        QTRY_VERIFY_WITH_TIMEOUT(!s.ui().externalDanmakuBusy, kWait);
        // One comment of the site's own at 2500 ms, so in bucket 2. It is put in directly, which
        // is why the total is raised by hand on the next step.
        s.fields().danmakuBuckets[2].append(DanmakuComment(QStringLiteral("own"), 2500, QStringLiteral("own"), 0, 0,
                                                           kDanmakuSourceInternal));
        s.fields().danmakuTotal += 1;
        QCOMPARE(externalCount(s.fields()), 420);

        s.controller->disableExternalDanmaku();
        QCOMPARE(externalCount(s.fields()), 0);
        // 421 comments less the 420 outside ones leaves the site's own.
        QCOMPARE(s.fields().danmakuTotal, 1);
        // Keys left behind would make the reload skip the same 420 comments as already seen.
        QVERIFY(s.fields().externalDanmakuKeys.isEmpty());
        // The one reset comes from the switch-off; the open and its match caused none.
        QCOMPARE(s.buckets->timelineResets, 1);
        QVERIFY(!s.ui().externalDanmakuEnabled);
        QCOMPARE(s.ui().externalDanmakuLabel, QStringLiteral(u"已关闭"));
        QCOMPARE(s.ui().externalDanmakuDetail, QStringLiteral(u"仅显示站内弹幕"));
        QVERIFY(!s.fields().boundAnime);

        // A later open keeps them off and asks the service nothing.
        const int sent = s.script->sent.size();
        s.switchEpisode(QStringLiteral(u"第4集"));
        // open() resets the source and asks for a match as usual, so the switched-off state has to
        // survive both.
        s.open();
        QCOMPARE(s.ui().externalDanmakuLabel, QStringLiteral(u"已关闭"));
        QCOMPARE(s.script->sent.size(), sent);

        // Back to the first episode, so the reload finds the same 420 comments again.
        s.switchEpisode(QStringLiteral(u"第3集"));
        // A reload switches the outside comments on before it matches, so it also works from the
        // switched-off state.
        s.controller->reloadExternalDanmaku();
        QCOMPARE(s.ui().externalDanmakuLabel, QStringLiteral(u"自动匹配中"));
        QVERIFY(s.ui().externalDanmakuEnabled);
        QTRY_VERIFY_WITH_TIMEOUT(!s.ui().externalDanmakuBusy, kWait);
        QCOMPARE(externalCount(s.fields()), 420);
        QCOMPARE(s.fields().danmakuTotal, 421);
        // The open made while switched off leaves no line between the disable and the reload.
        QCOMPARE(s.externalLog(),
                 (QStringList{QStringLiteral("DANMAKU_EXTERNAL anime=7101 episode=7101003 count=420"),
                              QStringLiteral("DANMAKU_EXTERNAL_DISABLE"),
                              QStringLiteral(u"DANMAKU_EXTERNAL_RELOAD id=v42 play=line1 part=第3集"),
                              QStringLiteral("DANMAKU_EXTERNAL anime=7101 episode=7101003 count=420")}));
    }

    // A reload needs both a request and an open key; the logged line tells which of them was
    // there.
    void reloadWithoutOpenIsSkipped_data()
    {
        QTest::addColumn<bool>("request");
        QTest::addColumn<QString>("line");
        QTest::newRow("no request") << false << QStringLiteral("DANMAKU_EXTERNAL_RELOAD_SKIPPED request=false openingKey=false");
        QTest::newRow("no open key") << true << QStringLiteral("DANMAKU_EXTERNAL_RELOAD_SKIPPED request=true openingKey=false");
    }
    void reloadWithoutOpenIsSkipped()
    {
        QFETCH(bool, request);
        QFETCH(QString, line);
        ExternalSession s(m_client.get(),
                          request ? std::optional(playing(QStringLiteral(u"星海旅人"), QStringLiteral(u"第3集"))) : std::nullopt);
        // The constructor sets a key whenever there is a request, so the second row has to take it
        // away again.
        s.context().openKey.reset();
        const PlayerUiState before = s.ui();
        s.controller->reloadExternalDanmaku();
        QCOMPARE(s.externalLog(), QStringList{line});
        QCOMPARE(s.ui(), before);
        QVERIFY(s.script->sent.isEmpty());
    }

    // The dialog starts from the played title, or from the bound series'
    // title when there is no request or it has no title, and carries the
    // binding as it is.
    void dialogEntry()
    {
        ExternalSession s(m_client.get(), playing(QStringLiteral(u"【新番】星海旅人"), QStringLiteral(u"第3集")));
        QCOMPARE(awaitTask(s.controller->attachExternalDanmaku(series(7101, QStringLiteral(u"星海旅人（TV）")),
                                                               externalEpisode(7101003, QStringLiteral(u"第3话")))),
                 420);
        s.controller->openExternalDanmakuDialog();
        QCOMPARE(s.dialogs.size(), std::size_t(1));
        // Brackets are turned into spaces and the ends trimmed: 【新番】星海旅人 becomes 新番 星海旅人.
        QCOMPARE(s.dialogs[0].initialQuery, QStringLiteral(u"新番 星海旅人"));
        QCOMPARE(s.dialogs[0].partLabel, QStringLiteral(u"第3集"));
        // The number is read from the part label, 第3集 giving 3. Without a label it is 0, as in the
        // second dialog.
        QCOMPARE(s.dialogs[0].episodeNumber, 3);
        QCOMPARE(s.dialogs[0].boundEpisode->id, qint64(7101003));
        QCOMPARE(s.dialogs[0].boundCommentCount, 420);
        QVERIFY(!s.dialogs[0].matched);

        // Only the request goes; the binding stays, so the query now comes from the bound title,
        // cleaned in the same way: 星海旅人（TV） becomes 星海旅人 TV.
        s.context().config.request.reset();
        s.controller->openExternalDanmakuDialog();
        QCOMPARE(s.dialogs[1].initialQuery, QStringLiteral(u"星海旅人 TV"));
        QCOMPARE(s.dialogs[1].partLabel, QString());
        QCOMPARE(s.dialogs[1].episodeNumber, 0);
        QCOMPARE(s.dialogs[1].boundAnime->id, qint64(7101));

        // So does a request whose title is blank.
        s.context().config.request = playing(QStringLiteral(" "), QStringLiteral(u"第3集"));
        s.controller->openExternalDanmakuDialog();
        QCOMPARE(s.dialogs[2].initialQuery, QStringLiteral(u"星海旅人 TV"));
        // Only the title falls back to the bound series; part and number still come from the
        // request.
        QCOMPARE(s.dialogs[2].episodeNumber, 3);

        // The seed's switchOff works on the controller directly, even from a dialog that was
        // opened without a request.
        s.dialogs[1].switchOff();
        QVERIFY(!s.ui().externalDanmakuEnabled);
        QCOMPARE(s.externalLog().filter(QStringLiteral("SETTINGS_OPEN")),
                 (QStringList{QStringLiteral("DANMAKU_EXTERNAL_SETTINGS_OPEN request=true enabled=true"),
                              QStringLiteral("DANMAKU_EXTERNAL_SETTINGS_OPEN request=false enabled=true"),
                              QStringLiteral("DANMAKU_EXTERNAL_SETTINGS_OPEN request=true enabled=true")}));
    }

    // The dialog binds the episode it was opened for: once playback moved
    // to another episode its attach fails and binds nothing; a dialog opened
    // for the new episode attaches.
    void dialogAttachAfterEpisodeSwitch()
    {
        ExternalSession s(m_client.get(), playing(QStringLiteral(u"星海旅人"), QStringLiteral(u"第3集")));
        // The seed remembers the playback it was opened for, here episode 3, and its attach
        // compares that with the current one.
        s.controller->openExternalDanmakuDialog();
        s.switchEpisode(QStringLiteral(u"第4集"));
        const PlayerUiState before = s.ui();
        try {
            awaitTask(s.dialogs[0].attach(series(7101, QStringLiteral(u"星海旅人")),
                                          externalEpisode(7101003, QStringLiteral(u"第3话"))));
            QFAIL("the attach succeeded");
        } catch (const AppError &error) {
            QCOMPARE(error.toString(), QStringLiteral(u"当前播放已切换，请重新打开外部弹幕设置"));
        }
        // The attach is refused before it starts: neither the status nor the log changes and
        // nothing is sent. A switch during a running attach, by contrast, is logged as an error.
        QCOMPARE(s.ui(), before);
        QVERIFY(!s.fields().boundEpisode);
        QVERIFY(s.externalLog().filter(QStringLiteral("MANUAL")).isEmpty());
        QVERIFY(s.script->sent.isEmpty());

        // A dialog opened after the switch belongs to episode 4, so its attach goes through.
        s.controller->openExternalDanmakuDialog();
        awaitTask(s.dialogs[1].attach(series(7101, QStringLiteral(u"星海旅人")),
                                      externalEpisode(7101004, QStringLiteral(u"第4话"))));
        QCOMPARE(s.fields().boundEpisode->id, qint64(7101004));
    }

    // The session's own open path starts the match; the session's danmaku
    // pipeline holds the comments, and switching off takes them out again.
    void openPathMatchesIntoTheSessionBuckets()
    {
        auto script = std::make_shared<ExternalScript>();
        // Declared before the fixture, so it is destroyed after the session whose pipeline holds a
        // pointer to it.
        CatalogService catalog(scriptedBridgeTransport(m_client.get(), script));
        SessionFixture f;
        DanmakuPipelineDeps deps;
        deps.external.catalog = &catalog;
        f.danmaku = DanmakuPipeline::factory(deps);
        // Makes start() go through the session's own opening, which has to set the key and start
        // the match without help from the test.
        f.realOpening = true;
        PlayerViewState &state = f.start(playing(QStringLiteral(u"星海旅人"), QStringLiteral(u"第3集")));
        // The opening stops at the fixture's sources until released. Waiting for that first makes
        // sure the release meets an opening that is really held.
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, kWait));
        f.sources->release();
        DanmakuPipeline &pipeline = *DanmakuPipeline::of(state);
        const DanmakuFields &fields = state.danmaku();
        // A reference, so the repeated check below sees the label change while the match runs.
        const PlayerUiState &ui = state.context().ui->copies().ui;
        QTRY_COMPARE_WITH_TIMEOUT(ui.externalDanmakuLabel, QStringLiteral(u"星海旅人 / 第3话"), kWait);
        QCOMPARE(fields.externalDanmakuKeys.size(), 420);
        // A lower bound only, because the site's own comments may be counted in the total as well.
        // The switch-off is therefore checked by the difference of 420.
        QVERIFY(fields.danmakuTotal >= 420);
        QCOMPARE(externalCount(fields), 420);
        QCOMPARE(fields.boundEpisode->id, qint64(7101003));
        QVERIFY(f.waitForLog(QStringLiteral("DANMAKU_EXTERNAL anime=7101 episode=7101003 count=420")));

        const int before = fields.danmakuTotal;
        pipeline.external().disableExternalDanmaku();
        QCOMPARE(fields.externalDanmakuKeys.size(), 0);
        QCOMPARE(externalCount(fields), 0);
        QCOMPARE(fields.danmakuTotal, before - 420);
        QCOMPARE(ui.externalDanmakuLabel, QStringLiteral(u"已关闭"));
    }
};

QTEST_MAIN(TestExternalDanmaku)
#include "tst_external_danmaku.moc"
