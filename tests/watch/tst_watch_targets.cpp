// The watch page's line and episode rules.
#include "WatchTargets.h"

#include <QtTest>

using namespace tavik;

namespace {

// Checks, one function at a time, the rules that turn a title with a wanted line, episode and
// position into a play request: which line is used, which episode on it, what comes next and where
// playback starts. The functions are called directly, with no controller, clock or signals. Most
// cases are table rows run against titleWithLines(), whose third line has no episodes, or against
// a blank VideoInfo. The last two tests cover the play request built from a target, its key, and
// the copying of a target.
VideoInfo titleWithLines()
{
    VideoInfo video;
    video.id = QStringLiteral("1001");
    video.name = QStringLiteral("星海");
    video.channelId = 2;
    video.lines = {PlayLine{"a", "线路一", {"第1集", "第2集", "第3集"}},
                   PlayLine{"b", "线路二", {"01", "02", "03"}},
                   PlayLine{"empty", "空线路", {}}};
    return video;
}

// A row's value must have exactly its column's type, and a bare std::nullopt is a std::nullopt_t.
std::optional<QString> none() { return std::nullopt; }

} // namespace

// Lets the test tables store this type in their columns. The macro has to stand outside every
// namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestWatchTargets : public QObject {
    Q_OBJECT
private slots:
    void resolveLineKey_data()
    {
        QTest::addColumn<bool>("lines");
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<QString>("expected");
        // A title without lines has nothing to check the key against, so the key is passed
        // through. Once there are lines, an unknown key gives way to the first of them.
        QTest::newRow("no line, key kept") << false << std::optional<QString>("x") << "x";
        QTest::newRow("no line, no key") << false << none() << "";
        QTest::newRow("known key") << true << std::optional<QString>("b") << "b";
        QTest::newRow("unknown key: first line") << true << std::optional<QString>("zz") << "a";
        QTest::newRow("no key: first line") << true << none() << "a";
    }
    void resolveLineKey()
    {
        QFETCH(bool, lines);
        QFETCH(std::optional<QString>, key);
        QFETCH(QString, expected);
        VideoInfo video = lines ? titleWithLines() : VideoInfo{};
        // The qualifier is needed: inside the class the plain name finds the test slot, which
        // hides the function.
        QCOMPARE(tavik::resolveLineKey(video, key), expected);
    }

    // The order is the named part, then the number counted from one, then the first episode. With
    // 第7集 missing from line a, number 3 gives 第3集, while 9 is past the end and gives 第1集.
    void pickEpisode_data()
    {
        QTest::addColumn<bool>("lines");
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<QString>>("part");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no line, part kept") << false << "" << std::optional<QString>("第9集") << 1 << "第9集";
        QTest::newRow("no line, no part") << false << "" << none() << 1 << "";
        QTest::newRow("part on the line") << true << "a" << std::optional<QString>("第2集") << 1 << "第2集";
        QTest::newRow("part not on the line: number") << true << "a" << std::optional<QString>("第7集") << 3 << "第3集";
        QTest::newRow("number outside: first") << true << "a" << std::optional<QString>("第7集") << 9 << "第1集";
        QTest::newRow("number zero: first") << true << "b" << none() << 0 << "01";
        QTest::newRow("unknown line: first line") << true << "zz" << none() << 2 << "第2集";
        // Unlike a title with no lines, a line that exists but is empty does not keep the wanted
        // part.
        QTest::newRow("empty line") << true << "empty" << std::optional<QString>("第1集") << 1 << "";
    }
    void pickEpisode()
    {
        QFETCH(bool, lines);
        QFETCH(QString, line);
        QFETCH(std::optional<QString>, part);
        QFETCH(int, number);
        QFETCH(QString, expected);
        VideoInfo video = lines ? titleWithLines() : VideoInfo{};
        QCOMPARE(tavik::pickEpisode(video, line, part, number), expected);
    }

    // The last episode and an unknown one differ: the last has no successor, while an unknown one
    // leads to the line's first.
    void nextPartOf_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("part");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("middle") << "a" << "第2集" << std::optional<QString>("第3集");
        QTest::newRow("last: none") << "a" << "第3集" << none();
        QTest::newRow("not on the line: first") << "a" << "特别篇" << std::optional<QString>("第1集");
        QTest::newRow("no episodes") << "empty" << "第1集" << none();
    }
    void nextPartOf()
    {
        QFETCH(QString, line);
        QFETCH(QString, part);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(tavik::nextPartOf(titleWithLines(), part, line), expected);
        // With no lines there is no next part, whatever the row asks for.
        QCOMPARE(tavik::nextPartOf(VideoInfo{}, part, line), none());
    }

    void firstNumberOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("第3集") << "第3集" << qint64(3);
        // The leading zero does not count, so 03 and 第3集 give the same number.
        QTest::newRow("03") << "03" << qint64(3);
        QTest::newRow("first run only") << "S2E10" << qint64(2);
        QTest::newRow("none") << "特别篇" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }
    void firstNumberOf()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        // The function returns an optional; -1 stands for "no number" in the table.
        QCOMPARE(tavik::firstNumberOf(text).value_or(-1), expected);
    }

    // Every row is asked for line a and 第3集. The history counts only if both match, with an empty
    // field matching anything, and only from 5 s on, that value included.
    void historyStartSeconds_data()
    {
        QTest::addColumn<QString>("hLine");
        QTest::addColumn<QString>("hPart");
        QTest::addColumn<qint64>("hSeconds");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("same line and part") << "a" << "第3集" << qint64(600) << qint64(600);
        QTest::newRow("under 5 s") << "a" << "第3集" << qint64(4) << qint64(0);
        QTest::newRow("exactly 5 s") << "a" << "第3集" << qint64(5) << qint64(5);
        QTest::newRow("other line") << "b" << "第3集" << qint64(600) << qint64(0);
        QTest::newRow("other part") << "a" << "第2集" << qint64(600) << qint64(0);
        QTest::newRow("empty line matches") << "" << "第3集" << qint64(600) << qint64(600);
        QTest::newRow("empty part matches") << "a" << "" << qint64(600) << qint64(600);
    }
    void historyStartSeconds()
    {
        QFETCH(QString, hLine);
        QFETCH(QString, hPart);
        QFETCH(qint64, hSeconds);
        QFETCH(qint64, expected);
        VideoInfo video = titleWithLines();
        video.history = WatchPoint{hLine, hPart, hSeconds};
        QCOMPARE(tavik::historyStartSeconds(video, "a", "第3集"), expected);
    }

    void buildPlayRequest()
    {
        VideoInfo video = titleWithLines();
        video.history = WatchPoint{"a", "第3集", 600};
        // The 0 means no kept position, so the 600 in the request below comes from the history.
        PlayTarget target{video, "a", "第3集", 0, false};
        const std::optional<PlayRequest> request = tavik::buildPlayRequest(target);
        QVERIFY(request);
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        QCOMPARE(*request, (PlayRequest{"1001", 2, "a", "第3集", "星海", 600}));
        // Both keys have to be built alike, so that a request can be matched to the target it came
        // from.
        QCOMPARE(playRequestKey(*request), playTargetKey(target));
        QCOMPARE(playTargetKey(target), QStringLiteral("1001|a|第3集"));

        // A kept position of 5 s or more wins over the history.
        target.startSeconds = 100;
        QCOMPARE(tavik::buildPlayRequest(target)->startSeconds, qint64(100));
        target.startSeconds = 3;
        // Under 5 s the kept position is passed over, and the history's 600 is used rather than 3.
        QCOMPARE(tavik::buildPlayRequest(target)->startSeconds, qint64(600));

        // No request while waiting, or without id, line or part.
        QVERIFY(!tavik::buildPlayRequest(PlayTarget{video, "a", "第3集", 0, true}));
        QVERIFY(!tavik::buildPlayRequest(PlayTarget{VideoInfo{}, "a", "第3集", 0, false}));
        QVERIFY(!tavik::buildPlayRequest(PlayTarget{video, "", "第3集", 0, false}));
        QVERIFY(!tavik::buildPlayRequest(PlayTarget{video, "a", "", 0, false}));
    }

    void copyResetsTheKeptPosition()
    {
        // Both 100 and true differ from the defaults, so a reset value can be told from a carried
        // one.
        const PlayTarget target{titleWithLines(), "a", "第1集", 100, true};
        const PlayTarget copy = copyPlayTarget(target, {.part = QStringLiteral("第2集")});
        QCOMPARE(copy.part, QStringLiteral("第2集"));
        QCOMPARE(copy.line, QStringLiteral("a"));
        // The 100 s belonged to 第1集, so the copy starts from 0 unless a position is given with the
        // change, as in the last check. Line and waiting flag carry over.
        QCOMPARE(copy.startSeconds, 0);
        QVERIFY(copy.autoStartPending);
        QCOMPARE(copyPlayTarget(target, {.startSeconds = 7}).startSeconds, 7);
    }
};

QTEST_GUILESS_MAIN(TestWatchTargets)
#include "tst_watch_targets.moc"
