// Grid rule, card geometry, picture choice and the ordered maps of the caches.
#include "CatalogCaches.h"
#include "InsertionOrderedMap.h"
#include "PictureChoice.h"

#include <QtTest>

using namespace tavik;

class TestCatalogLayout : public QObject {
    Q_OBJECT
private slots:
    void gridColumns_data()
    {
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
        QCOMPARE(videoCardHeight(200), card);
        QCOMPARE(videoGridHeight(11, 1000), 3 * card + 20);
        QCOMPARE(videoGridHeight(5, 1000), card);
        QCOMPARE(videoGridHeight(0, 1000), 0.0);
        // The hover card keeps the card's box; its poster is wide.
        QCOMPARE(cardPosterHeight(215), 274.0);
        QCOMPARE(hoverPosterHeight(215), 120.0);
    }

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
        QCOMPARE(!loadablePictureUrl(address).isEmpty(), loads);
    }

    void hoverTags()
    {
        VideoInfo video;
        QVERIFY(hoverCardTags(video).isEmpty());
        video.type = QStringLiteral("科幻, 冒险,,热血,日常,治愈");
        QCOMPARE(hoverCardTags(video), (QStringList{"科幻", "冒险", "热血"}));
    }

    void orderedMapKeepsFirstInsertion()
    {
        InsertionOrderedMap<int> map;
        map.insertOrAssign(QStringLiteral("a"), 1);
        map.insertOrAssign(QStringLiteral("b"), 2);
        map.insertOrAssign(QStringLiteral("a"), 3);
        QCOMPARE(map.keys(), (QStringList{"a", "b"}));
        QCOMPARE(map.value(QStringLiteral("a")), std::optional<int>(3));
        map.insertOrAssign(QStringLiteral("c"), 4);
        map.trimOldestOver(2);
        QCOMPARE(map.keys(), (QStringList{"b", "c"}));
        map.trimOldestOver(2);
        QCOMPARE(map.size(), 2);
        QVERIFY(!map.value(QStringLiteral("a")));
        QVERIFY(map.remove(QStringLiteral("b")));
        QVERIFY(!map.remove(QStringLiteral("b")));
        QCOMPARE(map.keys(), (QStringList{"c"}));
    }

    void keys()
    {
        const auto *facade = reinterpret_cast<const CatalogService *>(quintptr(4096));
        const auto *other = reinterpret_cast<const CatalogService *>(quintptr(8192));
        QCOMPARE(homeDashboardKey(facade, 3), QStringLiteral("4096:3"));
        QCOMPARE(channelPageKey(facade, 12, 3), QStringLiteral("4096:12:3"));
        QVERIFY(homeDashboardKey(facade, 3) != homeDashboardKey(other, 3));
    }
};

QTEST_GUILESS_MAIN(TestCatalogLayout)
#include "tst_catalog_layout.moc"
