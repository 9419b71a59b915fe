// Grid rule, card geometry, the grid's window of cards, picture choice and
// the ordered maps of the caches.
#include "CardWindow.h"
#include "CatalogCaches.h"
#include "InsertionOrderedMap.h"
#include "CardGeometry.h"
#include "PictureChoice.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace tavik;

// Each case compares the layout helpers with numbers worked out by hand, mostly right at a limit.
// None of them needs a window or a running service.
class TestCatalogLayout : public QObject {
    Q_OBJECT
private slots:
    void gridColumns_data()
    {
        // The widths sit on both sides of each limit: 920 and 700 belong to the larger column
        // count, so swapping >= for > in the rule would fail here.
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("wide") << 1500.0 << 5;
        QTest::newRow("exactly 920") << 920.0 << 5;
        QTest::newRow("919.9") << 919.9 << 4;
        QTest::newRow("exactly 700") << 700.0 << 4;
        QTest::newRow("699.9") << 699.9 << 3;
        QTest::newRow("narrow") << 300.0 << 3;
    }
    void gridColumns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(catalogGridColumns(width), columns);
    }

    void gridHeight()
    {
        // 11 titles at 5 columns: 3 rows of cards 200 wide, 10 px apart.
        const double card = (200.0 - 20) * 274 / 195 + 62;
        // For width 200 this is 180 * 274 / 195 + 62, about 314.92.
        QCOMPARE(videoCardHeight(200), card);
        // Three rows have two gaps between them: 3 * 314.92 + 20, about 964.77. One full row has
        // no gap, and an empty grid must be exactly 0, not a negative gap.
        QCOMPARE(videoGridHeight(11, 1000), 3 * card + 20);
        QCOMPARE(videoGridHeight(5, 1000), card);
        QCOMPARE(videoGridHeight(0, 1000), 0.0);
        // The hover card keeps the card's box; its poster is wide.
        QCOMPARE(cardPosterHeight(215), 274.0);
        QCOMPARE(hoverPosterHeight(215), 120.0);
    }

    // Moving the window changes rows only at its ends (cards that stay in
    // range are kept); a jump past it starts afresh.
    void cardWindowMoves_data()
    {
        // Every row starts from the range 10 to 50, whose end is exclusive. Going to 15..55 drops
        // items 10 to 14 and adds 50 to 54, hence 5 and 5. Going to 20..30 drops 10 in front and
        // 20 behind. 5000..5040 shares nothing with the start, so one reset replaces the inserts
        // and removals.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("resets");
        QTest::newRow("down a row") << 15 << 55 << 5 << 5 << 0;
        QTest::newRow("up a row") << 5 << 45 << 5 << 5 << 0;
        QTest::newRow("grown both ways") << 0 << 60 << 20 << 0 << 0;
        QTest::newRow("shrunk both ways") << 20 << 30 << 0 << 30 << 0;
        QTest::newRow("far down") << 5000 << 5040 << 0 << 0 << 1;
        QTest::newRow("unchanged") << 10 << 50 << 0 << 0 << 0;
        // A negative start is clamped to 0, so 10 items are added in front, not 15.
        QTest::newRow("negative first") << -5 << 50 << 10 << 0 << 0;
    }
    void cardWindowMoves()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, resets);
        CardWindow window;
        // Attached before the first setRange, so the model's signals are checked for consistency
        // from the empty state on.
        QAbstractItemModelTester tester(&window, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The starting range is set before the counters are connected; otherwise its own signals
        // would be counted as part of the move.
        window.setRange(10, 50);
        int in = 0, out = 0, reset = 0;
        connect(&window, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex &, int from, int to) { in += to - from + 1; });
        connect(&window, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex &, int from, int to) { out += to - from + 1; });
        connect(&window, &QAbstractItemModel::modelReset, this, [&] { ++reset; });
        window.setRange(first, last);
        QCOMPARE(in, inserted);
        QCOMPARE(out, removed);
        QCOMPARE(reset, resets);
        const int from = std::max(0, first);
        QCOMPARE(window.rowCount(), last - from);
        // Checks the contents as well as the count: row 0 must stand for the first item of the
        // range, also after rows were added or removed in front.
        for (int row = 0; row < window.rowCount(); ++row)
            QCOMPARE(window.index(row).data(CardWindow::ItemIndexRole).toInt(), from + row);
    }

    // The window the inputs ask for: the rows on screen and a viewport's
    // height above and below, all items without a viewport.
    void cardWindowFollowsViewport_data()
    {
        // The expected range runs from viewTop - 300 to viewTop + 600, in whole rows of 5. At
        // 100000 that is 99700 to 100600, rows 997 to 1006, so items 4985 to 5030. At -500 it ends
        // at 100, which leaves one row. Both ends are held within 0 and 20000, so a view past the
        // list gives an empty range.
        QTest::addColumn<bool>("windowed");
        QTest::addColumn<double>("viewTop");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // 5 columns, rows 100 apart, a viewport 300 high, 20,000 items.
        QTest::newRow("no viewport") << false << 0.0 << 0 << 20000;
        QTest::newRow("at the top") << true << 0.0 << 0 << 30;
        QTest::newRow("grid below the fold") << true << -500.0 << 0 << 5;
        QTest::newRow("grid far below") << true << -5000.0 << 0 << 0;
        QTest::newRow("mid list") << true << 100000.0 << 4985 << 5030;
        QTest::newRow("near the end") << true << 399900.0 << 19980 << 20000;
        QTest::newRow("past the end") << true << 900000.0 << 20000 << 20000;
    }
    void cardWindowFollowsViewport()
    {
        QFETCH(bool, windowed);
        QFETCH(double, viewTop);
        QFETCH(int, first);
        QFETCH(int, last);
        CardWindow window;
        // Plays the QML engine's part by hand: the setters run between classBegin and
        // componentComplete, as they do when the item is created from QML.
        window.classBegin();
        window.setCount(20000);
        window.setColumns(5);
        window.setRowStride(100);
        window.setReach(300);
        window.setWindowed(windowed);
        window.setViewTop(viewTop);
        // Nothing is made before all inputs are in.
        QCOMPARE(window.rowCount(), 0);
        window.componentComplete();
        QCOMPARE(window.first(), first);
        QCOMPARE(window.last(), last);
    }

    // Fields are filled in step by step, so each check depends on those set before it. A poster
    // falls back to the thumbnail but never to the backdrop, while a thumbnail does fall back to
    // the backdrop.
    void pictureChoice()
    {
        VideoInfo video;
        QCOMPARE(posterUrl(video), QString());
        video.backdrop = QStringLiteral("b");
        QCOMPARE(posterUrl(video), QString());
        QCOMPARE(bannerUrl(video), QStringLiteral("b"));
        QCOMPARE(thumbnailUrl(video), QStringLiteral("b"));
        video.thumbnail = QStringLiteral("t");
        QCOMPARE(posterUrl(video), QStringLiteral("t"));
        QCOMPARE(bannerUrl(video), QStringLiteral("b"));
        video.poster = QStringLiteral("p");
        QCOMPARE(posterUrl(video), QStringLiteral("p"));
        QCOMPARE(thumbnailUrl(video), QStringLiteral("t"));
        video.backdrop.clear();
        // With the backdrop gone and both others set, the banner takes the poster ahead of the
        // thumbnail.
        QCOMPARE(bannerUrl(video), QStringLiteral("p"));
    }

    void onlyWebPicturesLoad_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("loads");
        QTest::newRow("http") << "http://127.0.0.1:8080/img/a.jpg" << true;
        QTest::newRow("https, upper case") << "HTTPS://cdn.example.com/a.jpg" << true;
        QTest::newRow("blank around") << "  https://cdn.example.com/a.jpg " << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("qrc") << "qrc:/qt/qml/Tavik/Shell/Theme.qml" << false;
        QTest::newRow("data") << "data:image/png;base64,AAAA" << false;
        QTest::newRow("relative") << "/img/a.jpg" << false;
        QTest::newRow("no host") << "http:///a.jpg" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebPicturesLoad()
    {
        QFETCH(QString, address);
        QFETCH(bool, loads);
        // A refused address comes back as an empty result, which is what callers have to test for.
        QCOMPARE(!loadablePictureUrl(address).isEmpty(), loads);
    }

    void hoverTags()
    {
        VideoInfo video;
        QVERIFY(hoverCardTags(video).isEmpty());
        // Five names, with a blank and an empty entry among them: the text is split at commas,
        // trimmed, emptied of blanks and cut to the first three.
        video.type = QStringLiteral("科幻, 冒险,,热血,日常,治愈");
        QCOMPARE(hoverCardTags(video), (QStringList{"科幻", "冒险", "热血"}));
    }

    void orderedMapKeepsFirstInsertion()
    {
        InsertionOrderedMap<int> map;
        map.insertOrAssign(QStringLiteral("a"), 1);
        map.insertOrAssign(QStringLiteral("b"), 2);
        // Assigning to a key again changes its value but not its place. "a" therefore stays the
        // oldest and is the one trimmed below, although it was written after "b".
        map.insertOrAssign(QStringLiteral("a"), 3);
        QCOMPARE(map.keys(), (QStringList{"a", "b"}));
        QCOMPARE(map.value(QStringLiteral("a")), std::optional<int>(3));
        map.insertOrAssign(QStringLiteral("c"), 4);
        map.trimOldestOver(2);
        QCOMPARE(map.keys(), (QStringList{"b", "c"}));
        // Already at the limit, so a second trim must remove nothing.
        map.trimOldestOver(2);
        QCOMPARE(map.size(), 2);
        QVERIFY(!map.value(QStringLiteral("a")));
        QVERIFY(map.remove(QStringLiteral("b")));
        // The result tells whether the key was present, so removing it twice gives false.
        QVERIFY(!map.remove(QStringLiteral("b")));
        QCOMPARE(map.keys(), (QStringList{"c"}));
    }

    void keys()
    {
        // No object lives at these addresses, so the key functions may use the pointer only as a
        // number. It leads the key in decimal, which keeps entries of two services apart for the
        // same id.
        const auto *facade = reinterpret_cast<const CatalogService *>(quintptr(4096));
        const auto *other = reinterpret_cast<const CatalogService *>(quintptr(8192));
        QCOMPARE(homeDashboardKey(facade, 3), QStringLiteral("4096:3"));
        QCOMPARE(channelPageKey(facade, 12, 3), QStringLiteral("4096:12:3"));
        QVERIFY(homeDashboardKey(facade, 3) != homeDashboardKey(other, 3));
    }
};

// The guiless main creates a QCoreApplication, so the cases run without a display. The moc include
// below is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestCatalogLayout)
#include "tst_catalog_layout.moc"
