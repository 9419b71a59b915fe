// The recommendations tab: ten popular titles less the one being watched,
// "暂无推荐" when none is left, a failure with its retry, and loads that a
// newer one or the tab's end supersedes.
#include "HeldCall.h"
#include "RecommendationsController.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// Each id also ends the name, so "7" becomes 作品7; fields not set here keep their defaults.
QList<VideoInfo> titles(QStringList ids)
{
    QList<VideoInfo> list;
    for (const QString &id : ids) {
        VideoInfo v;
        v.id = id;
        v.name = QStringLiteral("作品") + id;
        list.append(v);
    }
    return list;
}

// numbered(1, 12) gives "1" to "12". The ranges used below stay clear of "1001", the watched
// title, so none of these ids is filtered out.
QStringList numbered(int from, int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids.append(QString::number(from + i));
    return ids;
}

// Every load the controller starts appends a held call that waits for the test to answer it. So
// calls.size() counts the loads and calls.last() is the newest.
struct Fixture {
    QList<std::shared_ptr<HeldCall<QList<VideoInfo>>>> calls;
    std::unique_ptr<RecommendationsController> controller;

    explicit Fixture(QString videoId = QStringLiteral("1001"))
    {
        // The lambda captures this, so a fixture must stay where it was built.
        controller = std::make_unique<RecommendationsController>(std::move(videoId), [this] {
            calls.append(std::make_shared<HeldCall<QList<VideoInfo>>>());
            return calls.last()->task();
        });
        // setUp starts the first load, so a new fixture already has one pending call.
        controller->setUp();
    }
    // Answers the newest load only, then waits for the result to reach the state.
    void answer(QList<VideoInfo> list)
    {
        calls.last()->resolve(std::move(list));
        QTRY_VERIFY(!controller->state().loading);
    }
};

} // namespace

class TestRecommendations : public QObject {
    Q_OBJECT
private slots:
    void tiles_data()
    {
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<int>("tiles");
        // Ten titles come back and the watched one is dropped, which leaves 9; no eleventh title
        // fills the gap.
        QTest::newRow("ten with the current one") << (numbered(1, 9) << QStringLiteral("1001")) << 9;
        QTest::newRow("ten others") << numbered(1, 10) << 10;
        QTest::newRow("only the current one") << QStringList{"1001"} << 0;
        QTest::newRow("nothing") << QStringList{} << 0;
        QTest::newRow("more than ten") << numbered(1, 12) << 10;
    }
    void tiles()
    {
        QFETCH(QStringList, reply);
        Fixture f;
        QCOMPARE(f.calls.size(), 1);
        QVERIFY(f.controller->state().loading);
        f.answer(titles(reply));
        QTEST(f.controller->state().count(), "tiles");
        QVERIFY(!f.controller->state().hasError());
        for (const VideoInfo &v : f.controller->state().items)
            QVERIFY(v.id != QStringLiteral("1001"));
    }

    void keepsTheReplyOrder()
    {
        Fixture f;
        f.answer(titles({"7", "1001", "3", "5"}));
        QStringList ids;
        for (const VideoInfo &v : f.controller->state().items)
            ids.append(v.id);
        QCOMPARE(ids, (QStringList{"7", "3", "5"}));
    }

    void failureAndRetry()
    {
        Fixture f;
        f.calls.last()->fail(AppError(QStringLiteral("Rust bridge 请求失败"), QStringLiteral("timeout")));
        QTRY_VERIFY(f.controller->state().hasError());
        QVERIFY(f.controller->state().errorHelp().contains(QStringLiteral("请检查网络")));
        QCOMPARE(f.controller->state().count(), 0);
        f.controller->retry();
        QVERIFY(f.controller->state().loading);
        // A second retry while loading starts nothing.
        f.controller->retry();
        // One call from setUp and one from the first retry.
        QCOMPARE(f.calls.size(), 2);
        f.answer(titles({"1", "2"}));
        QCOMPARE(f.controller->state().count(), 2);
    }

    void supersededLoadIsDropped()
    {
        Fixture f;
        // Kept now, because calls.last() will be the newer load once the video id changes.
        auto first = f.calls.last();
        f.controller->setVideoId(QStringLiteral("2002"));
        QCOMPARE(f.calls.size(), 2);
        QVERIFY(f.controller->state().loading);
        first->resolve(titles({"1", "2", "3"}));
        // Gives the stale answer time to arrive. Had it been taken, loading would have ended.
        QTest::qWait(20);
        QVERIFY(f.controller->state().loading);
        f.answer(titles({"1001", "2002"}));
        // Now the other title is the one being watched.
        QCOMPARE(f.controller->state().count(), 1);
        QCOMPARE(f.controller->state().items.first().id, QStringLiteral("1001"));
    }

    void loadAfterTheTabWentIsDropped()
    {
        Fixture f;
        auto pending = f.calls.last();
        // The load is still pending when its controller is destroyed. The late answer must find
        // nothing to write to, so the test only has to get through the wait.
        f.controller.reset();
        pending->resolve(titles({"1"}));
        QTest::qWait(20);
    }
};

// No window is needed here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestRecommendations)
#include "tst_recommendations.moc"
