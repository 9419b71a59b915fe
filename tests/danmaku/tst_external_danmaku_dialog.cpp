// The outside-comment dialog's state on a scripted service: the initial
// search, the caps and hints of the two panes, one job at a time, the
// current-episode badge, attach closing or staying open, and replies that
// come after the close.
#include "AwaitTask.h"
#include "danmaku/ExternalDanmakuDialogState.h"
#include "error/AppError.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <vector>

using namespace tavik;
using namespace tavik::test;

namespace {

// Holds one reply until the test lets it go.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// What the dialog asks of the outside service, and how it answers.
struct Service {
    // Each keyword is logged on entry, before any hold, so a test can check both the text that was
    // sent and the number of calls made.
    QStringList searches;
    QList<qint64> episodeLoads;
    QList<ExternalAnime> found;
    QHash<qint64, QList<ExternalEpisode>> episodes;
    bool failSearch = false;
    // Read anew by each call. A call made while it is false answers without waiting and adds no
    // gate, so gate indexes count the held calls alone.
    bool hold = false;
    // One gate per held call, in call order. Opened gates stay in the list, so later indexes do
    // not shift.
    std::vector<std::unique_ptr<Gate>> gates;

    // Lets the reply through at once when hold is off; otherwise parks the calling coroutine on a
    // new gate until release() opens it.
    QCoro::Task<void> maybeHold()
    {
        if (!hold)
            co_return;
        gates.push_back(std::make_unique<Gate>());
        // The Gate lives on the heap, so this pointer stays good when a later held call makes the
        // vector grow and move its unique_ptrs.
        Gate *gate = gates.back().get();
        co_await qCoro(gate, &Gate::opened);
    }
    // The index is the position among held calls, 0 for the first. at() throws when no such call
    // was held.
    void release(std::size_t index = 0) { emit gates.at(index)->opened(); }
};

// The parameters are taken by value on purpose: the coroutine frame then owns the service handle
// and the keyword, and both last through a hold even if the dialog state that made the call is
// destroyed.
QCoro::Task<QList<ExternalAnime>> search(std::shared_ptr<Service> s, QString keyword)
{
    s->searches << keyword;
    // The reply and the failure flag are fixed before the wait, so what a test changes while the
    // call is held affects later calls, not this one.
    const QList<ExternalAnime> reply = s->found;
    const bool fail = s->failSearch;
    co_await s->maybeHold();
    if (fail)
        throw AppError(QStringLiteral(u"外部弹幕搜索失败"));
    co_return reply;
}

// Works like search(), with the owner's id logged first. A series without scripted episodes gets
// an empty list, because value() falls back to a default one.
QCoro::Task<QList<ExternalEpisode>> episodesOf(std::shared_ptr<Service> s, ExternalAnime anime)
{
    s->episodeLoads << anime.id;
    const QList<ExternalEpisode> reply = s->episodes.value(anime.id);
    co_await s->maybeHold();
    co_return reply;
}

ExternalAnime series(qint64 id, const QString &title, const QString &type = QString(), qint64 count = 0)
{
    ExternalAnime a;
    a.id = id;
    a.title = title;
    a.type = type;
    a.episodeCount = count;
    return a;
}

// An episode without a number is the case where the badge has to be worked out from the title.
ExternalEpisode episode(qint64 id, const QString &title, const QString &number = QString())
{
    ExternalEpisode e;
    e.id = id;
    e.title = title;
    e.number = number;
    return e;
}

// Fixture that joins one scripted service, the seed and the state under test. The seed's callbacks
// capture this object, so it must stay where it is while the state lives. Tests that need other
// seed fields set them before make().
struct Dialog {
    explicit Dialog(const QString &query = QStringLiteral(u"星海旅人"), const QString &part = QStringLiteral(u"第12集"),
                    int number = 12)
    {
        seed.initialQuery = query;
        seed.partLabel = part;
        seed.episodeNumber = number;
        // The try is logged before the failure is thrown, so a failed attach also appears in the
        // list. Series 1 with episode 11 is logged as "1/11".
        seed.attach = [this](ExternalAnime a, ExternalEpisode e) -> QCoro::Task<int> {
            attached << QStringLiteral("%1/%2").arg(a.id).arg(e.id);
            if (!attachError.isEmpty())
                throw AppError(attachError);
            co_return attachCount;
        };
        seed.switchOff = [this] { switchedOff = true; };
        // Counted rather than flagged, so that a second call would be noticed.
        seed.closed = [this] { ++closedCalls; };
    }
    // Builds the state but starts nothing: a test calls setUp() itself when it wants the initial
    // search.
    ExternalDanmakuDialogState &make()
    {
        ExternalDanmakuDialogServices services;
        // The callbacks hold their own share of the service instead of going through the Dialog,
        // so a held reply still has a service to return to.
        auto s = service;
        services.searchExternalAnime = [s](QString k) { return search(s, k); };
        services.fetchExternalEpisodes = [s](ExternalAnime a) { return episodesOf(s, a); };
        state = std::make_unique<ExternalDanmakuDialogState>(seed, services);
        // The spy is connected before the state is handed out, so it sees a close from the first
        // call on.
        closes = std::make_unique<QSignalSpy>(state.get(), &ExternalDanmakuDialogState::closeRequested);
        return *state;
    }
    // Made without the set-up's search: the field holds the initial query.
    ExternalDanmakuDialogState &makeQuiet()
    {
        make().setQuery(seed.initialQuery);
        return *state;
    }
    QStringList rowTitles(const QVariantList &rows) const
    {
        QStringList titles;
        for (const QVariant &row : rows)
            titles << row.toMap().value(QStringLiteral("title")).toString();
        return titles;
    }

    std::shared_ptr<Service> service = std::make_shared<Service>();
    ExternalDanmakuDialogSeed seed;
    QStringList attached;
    // Empty makes the attach succeed with attachCount; otherwise this text is thrown and is
    // expected as the dialog's message.
    QString attachError;
    int attachCount = 42;
    bool switchedOff = false;
    int closedCalls = 0;
    // Declared after the seed and the fields the callbacks write to. Members are destroyed in
    // reverse order, so the state goes before the things it may still call.
    std::unique_ptr<ExternalDanmakuDialogState> state;
    std::unique_ptr<QSignalSpy> closes;
};

} // namespace

// Each test builds its own Dialog, so nothing carries over between them. Tests either await the
// state's tasks directly, or start work through setUp(), search() or selectResult() and let the
// event loop finish it.
class TestExternalDanmakuDialog : public QObject {
    Q_OBJECT
private slots:
    // The opener's query is searched at once and the first series' episodes
    // follow; a blank one starts nothing.
    void initialSearch()
    {
        Dialog d(QStringLiteral(u"番剧名 第二季"));
        // Series 2 carries exactly the searched title, yet series 1 is the one expected to load:
        // without a binding, position decides and not the closeness of the title.
        d.service->found = {series(1, QStringLiteral(u"番剧名")), series(2, QStringLiteral(u"番剧名 第二季"))};
        d.service->episodes[1] = {episode(11, QStringLiteral(u"第1话"), QStringLiteral("1"))};
        ExternalDanmakuDialogState &state = d.make();
        state.setUp();
        // The episode load starts after the search reply has come back, so the check has to wait
        // on the event loop.
        QTRY_COMPARE(d.service->episodeLoads, QList<qint64>{1});
        QCOMPARE(d.service->searches, QStringList{QStringLiteral(u"番剧名 第二季")});
        QCOMPARE(state.selectedAnime()->id, qint64(1));
        QTRY_VERIFY(!state.busy());
        QCOMPARE(state.episodesTitle(), QStringLiteral(u"分集列表 · 番剧名"));

        Dialog blank(QStringLiteral("   "));
        ExternalDanmakuDialogState &idle = blank.make();
        idle.setUp();
        // Gives any queued work a chance to run, so that the empty search log below means
        // something.
        QCoreApplication::processEvents();
        QVERIFY(blank.service->searches.isEmpty());
        QCOMPARE(idle.resultsHint(), QStringLiteral(u"先输入番剧名，再从这里选择匹配结果"));
        QCOMPARE(idle.episodesHint(), QStringLiteral(u"先在左侧选中番剧，再从这里选分集"));
        QCOMPARE(idle.episodesTitle(), QStringLiteral(u"分集列表"));
    }

    // With the bound series among the results, its episodes load.
    void boundSeriesFirst()
    {
        Dialog d;
        // The bound series is second in the reply. Loading 3 and not 1 shows that the binding goes
        // before the position.
        d.seed.boundAnime = series(3, QStringLiteral(u"星海旅人 剧场版"));
        d.seed.boundEpisode = episode(31, QStringLiteral(u"正片"));
        // A count of 0 has a sentence of its own, so the binding text does not show a bare zero.
        d.seed.boundCommentCount = 0;
        d.seed.matched = true;
        d.service->found = {series(1, QStringLiteral(u"星海旅人")), series(3, QStringLiteral(u"星海旅人 剧场版"))};
        ExternalDanmakuDialogState &state = d.make();
        state.setUp();
        QTRY_COMPARE(d.service->episodeLoads, QList<qint64>{3});
        QVERIFY(state.hasBinding());
        QCOMPARE(state.bindingHeading(), QStringLiteral(u"已自动匹配外部弹幕"));
        QCOMPARE(state.bindingTitle(), QStringLiteral(u"星海旅人 剧场版 / 正片"));
        QCOMPARE(state.bindingCountText(), QStringLiteral(u"该集暂无外部弹幕（新更集常见，之后重进会自动补上）"));
        // No episodes are scripted for series 3, so its load ends with an empty list: the message
        // reports that, while the hint still asks for a choice.
        QTRY_COMPARE(state.episodesHint(), QStringLiteral(u"请选择要接入的分集"));
        QCOMPARE(state.message(), QStringLiteral(u"该番剧暂无可用分集"));
    }

    // A reply of 35 series lists the first 20.
    void atMostTwentyResults()
    {
        Dialog d;
        for (int i = 1; i <= 35; ++i)
            d.service->found << series(i, QStringLiteral(u"系列%1").arg(i));
        ExternalDanmakuDialogState &state = d.makeQuiet();
        awaitTask(state.searchExternalAnimeInDialog());
        QCOMPARE(state.results().size(), qsizetype(20));
        QCOMPARE(state.resultRows().size(), qsizetype(20));
        // The ids run from 1 to 35, so a last id of 20 shows that the front of the reply is kept
        // in order; keeping the tail would end at 35.
        QCOMPARE(state.results().back().id, qint64(20));
    }

    // One state goes through four searches, and each relies on what the one before left. The first
    // must fill the list, or the blank query could not show that the list is left alone.
    void searchMessages()
    {
        Dialog d;
        d.service->found = {series(1, QStringLiteral(u"星海旅人"))};
        ExternalDanmakuDialogState &state = d.makeQuiet();
        awaitTask(state.searchExternalAnimeInDialog());
        QCOMPARE(state.results().size(), qsizetype(1));

        // An empty field: the message, the lists as they are, no call.
        state.setQuery(QStringLiteral(u" 【】 "));
        // The field holds characters, but brackets and spaces clean down to nothing, so it counts
        // as blank.
        awaitTask(state.searchExternalAnimeInDialog());
        QCOMPARE(state.message(), QStringLiteral(u"请输入番剧名"));
        QCOMPARE(state.results().size(), qsizetype(1));
        QCOMPARE(d.service->searches.size(), 1);

        // The cleaned query goes back into the field.
        state.setQuery(QStringLiteral(u"【番剧名】（第二季）"));
        d.service->found.clear();
        awaitTask(state.searchExternalAnimeInDialog());
        // Brackets turn into one space between the words and none at the ends: "【番剧名】（第二季）"
        // becomes "番剧名 第二季".
        QCOMPARE(state.query(), QStringLiteral(u"番剧名 第二季"));
        QCOMPARE(d.service->searches.back(), QStringLiteral(u"番剧名 第二季"));
        QCOMPARE(state.message(), QStringLiteral(u"未找到匹配结果"));

        d.service->failSearch = true;
        awaitTask(state.searchExternalAnimeInDialog());
        // The text of the thrown AppError is shown as it is.
        QCOMPARE(state.message(), QStringLiteral(u"外部弹幕搜索失败"));
        QVERIFY(state.results().isEmpty());
        // The failure must end the job too, or the dialog would refuse further searches.
        QVERIFY(!state.busy());
        QCOMPARE(state.resultsHint(), QStringLiteral(u"先输入番剧名，再从这里选择匹配结果"));
    }

    // A count of 0 stands for no count: the number and the separator are both left out, so "TV"
    // with 0 gives "TV" and not "TV · 0 集".
    void seriesSubtitle_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("nothing") << QString() << qint64(0) << QString();
        QTest::newRow("type alone") << QStringLiteral("TV") << qint64(0) << QStringLiteral("TV");
        QTest::newRow("count alone") << QString() << qint64(12) << QStringLiteral(u"12 集");
        QTest::newRow("both") << QStringLiteral("TV") << qint64(12) << QStringLiteral(u"TV · 12 集");
    }
    void seriesSubtitle()
    {
        QFETCH(QString, type);
        QFETCH(qint64, count);
        QFETCH(QString, subtitle);
        Dialog d;
        // The title is empty in each row of the table, so the same reply also checks the
        // placeholder name.
        d.service->found = {series(1, QString(), type, count)};
        ExternalDanmakuDialogState &state = d.makeQuiet();
        awaitTask(state.searchExternalAnimeInDialog());
        const QVariantMap row = state.resultRows().front().toMap();
        QCOMPARE(row.value(QStringLiteral("subtitle")).toString(), subtitle);
        QCOMPARE(row.value(QStringLiteral("title")).toString(), QStringLiteral(u"未命名番剧"));
    }

    // "当前集" marks the episode whose number (else title) names the part's.
    void currentEpisodeBadge_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("badges");
        // Of the three episodes, number 11 does not match. Number 12 matches although its title is
        // "终章", and the third has no number, so its title "第12话" supplies the 12.
        QTest::newRow("第12集") << QStringLiteral(u"第12集") << 12
                              << QStringList{QString(), QStringLiteral(u"当前集"), QStringLiteral(u"当前集")};
        QTest::newRow("no number") << QStringLiteral(u"特别篇") << 0 << QStringList{QString(), QString(), QString()};
    }
    void currentEpisodeBadge()
    {
        QFETCH(QString, part);
        QFETCH(int, number);
        QFETCH(QStringList, badges);
        Dialog d(QString(), part, number);
        d.service->episodes[1] = {episode(11, QStringLiteral(u"第11话"), QStringLiteral("11")),
                                  episode(12, QStringLiteral(u"终章"), QStringLiteral("12")),
                                  episode(13, QStringLiteral(u"第12话"))};
        ExternalDanmakuDialogState &state = d.make();
        // Loads without a search before it, so the series need not be among the results.
        awaitTask(state.loadEpisodesInDialog(series(1, QStringLiteral(u"星海旅人"))));
        QStringList shown;
        for (const QVariant &row : state.episodeRows())
            shown << row.toMap().value(QStringLiteral("badge")).toString();
        QCOMPARE(shown, badges);
        // The expected hint is written out for part 12, the one row with a number above 0. A new
        // numbered row would need its own text here.
        QCOMPARE(state.playingHint(), number > 0 ? QStringLiteral(u"当前播放：第12集，建议优先选择第 12 集") : QString());
    }

    // One job at a time: tapping an episode while another series' episodes
    // load does nothing.
    void oneJobAtATime()
    {
        Dialog d;
        d.service->found = {series(1, QStringLiteral("A")), series(2, QStringLiteral("B"))};
        d.service->episodes[1] = {episode(11, QStringLiteral(u"第1话"))};
        d.service->episodes[2] = {episode(21, QStringLiteral(u"第1话"))};
        ExternalDanmakuDialogState &state = d.makeQuiet();
        awaitTask(state.searchExternalAnimeInDialog());
        awaitTask(state.loadEpisodesInDialog(state.results().at(0)));
        QCOMPARE(state.episodes().size(), qsizetype(1));

        // Set after the first search and load have run through, so the next load is the first held
        // call and gets gate 0.
        d.service->hold = true;
        // The argument is a row index from 0, so this picks series 2. Its load clears the list of
        // series 1 straight away.
        state.selectResult(1);
        QVERIFY(state.loading());
        QVERIFY(state.episodes().isEmpty());
        state.attachEpisode(0); // nothing to tap: the list was cleared
        // Passes a real episode directly, past the emptied list, so it is the running job itself
        // that must turn the attach away.
        awaitTask(state.attachFromDialog(episode(11, QStringLiteral(u"第1话"))));
        state.search();
        QVERIFY(d.attached.isEmpty());
        // The one search is from the start of the test; the search() above did not reach the
        // service.
        QCOMPARE(d.service->searches.size(), 1);
        d.service->release();
        QTRY_VERIFY(!state.loading());
        QCOMPARE(state.episodes().front().id, qint64(21));
    }

    // A successful attach closes; a failing one shows the failure and stays.
    void attach()
    {
        Dialog d;
        d.service->episodes[1] = {episode(11, QStringLiteral(u"第12话"), QStringLiteral("12"))};
        ExternalDanmakuDialogState &state = d.make();
        awaitTask(state.loadEpisodesInDialog(series(1, QStringLiteral(u"星海旅人"))));

        // The failure comes first and the same state is used again, which shows that a failed
        // attach leaves the dialog usable.
        d.attachError = QStringLiteral(u"当前播放已切换，请重新打开外部弹幕设置");
        awaitTask(state.attachFromDialog(state.episodes().front()));
        QCOMPARE(state.message(), d.attachError);
        QVERIFY(state.shown());
        // Must be back to false, or the second try below would be turned away as a job still
        // running.
        QVERIFY(!state.attaching());
        QCOMPARE(d.closes->size(), 0);
        QVERIFY(!state.hasBinding());

        d.attachError.clear();
        awaitTask(state.attachFromDialog(state.episodes().front()));
        // Two entries, because the failed try was logged before it threw.
        QCOMPARE(d.attached, (QStringList{QStringLiteral("1/11"), QStringLiteral("1/11")}));
        QVERIFY(!state.shown());
        QCOMPARE(d.closes->size(), 1);
        // Stays true after a success, unlike after the failure above, so the closing dialog
        // remains busy.
        QVERIFY(state.attaching());
        QCOMPARE(state.bindingTitle(), QStringLiteral(u"星海旅人 / 第12话"));
        QCOMPARE(state.bindingCountText(), QStringLiteral(u"当前为“双弹幕模式”，弹幕数：42"));
        QCOMPARE(state.bindingHeading(), QStringLiteral(u"当前已接入外部弹幕"));
        QVERIFY(state.episodeRows().front().toMap().value(QStringLiteral("selected")).toBool());
    }

    // Switching off closes the dialog by itself. The close() that follows must add neither a
    // signal nor a callback, hence both counts stay at 1.
    void switchOffCloses()
    {
        Dialog d;
        ExternalDanmakuDialogState &state = d.make();
        state.switchOff();
        QVERIFY(d.switchedOff);
        QCOMPARE(d.closes->size(), 1);
        state.close();
        QCOMPARE(d.closes->size(), 1);
        QCOMPARE(d.closedCalls, 1);
    }

    // A reply that comes after the dialog closed changes nothing, and one
    // that comes after the state is gone touches nothing.
    void lateReplyIgnored()
    {
        Dialog d;
        d.service->found = {series(1, QStringLiteral(u"星海旅人"))};
        d.service->hold = true;
        ExternalDanmakuDialogState &state = d.makeQuiet();
        state.search();
        QVERIFY(state.loading());
        state.close();
        d.service->release();
        QCoreApplication::processEvents();
        QVERIFY(state.results().isEmpty());
        QVERIFY(state.message().isEmpty());
        // Still true: once the dialog is closed, the late reply skips even the step that would end
        // the loading.
        QVERIFY(state.loading());

        Dialog gone;
        gone.service->found = d.service->found;
        gone.service->hold = true;
        gone.make().setUp();
        // The search reaches the service inside setUp(), without a turn of the event loop, so its
        // gate already exists.
        QCOMPARE(gone.service->gates.size(), std::size_t(1));
        // Destroys the state while its search is still waiting on the gate.
        gone.state.reset();
        gone.service->release();
        QCoreApplication::processEvents();
        // A reply that was still acted on would load the episodes of series 1, so an empty log
        // shows that the chain stopped.
        QVERIFY(gone.service->episodeLoads.isEmpty());
    }
};

// The state needs an event loop but no window. The moc include below is needed because classes
// with Q_OBJECT are declared in this source file.
QTEST_GUILESS_MAIN(TestExternalDanmakuDialog)
#include "tst_external_danmaku_dialog.moc"
