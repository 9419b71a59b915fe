// The home page against the stand-in service: its states, the hot cards
// and their hover card, the hero banner's warm-up and failed pictures.
#include "CatalogCaches.h"
#include "QmlWarnings.h"
#include "HomePageState.h"
#include "NetworkPicture.h"
#include "OversizedScenario.h"
#include "PageCatalog.h"
#include "PageWindow.h"
#include "PictureCache.h"
#include "PictureChoice.h"
#include "StandInService.h"
#include "TempDataDir.h"
#include "WatchNavigation.h"
#include "models/ServiceText.h"

#include <QCursor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace tavik;
using namespace tavik::test;

namespace {

// Milliseconds. The QTRY checks below poll and go on as soon as their condition holds, so a
// generous limit costs time only when a test fails.
constexpr int kWait = 15000;

// Matches by the start of the object name, so "video-card-" also finds the labels called
// "video-card-name". Tests that count cards have to drop those first.
QList<QQuickItem *> findAll(QQuickItem *root, const QString &prefix) { return findAllItems(root, prefix); }

// The id goes in without quotes and so must be a JSON number. The name is put in unescaped, so it
// must hold no quote or backslash. With id 1001 the entry gets "vid": 1001 and pictures ending in
// /img/banner/1001.jpg and /img/poster/1001.jpg.
QString bannerJson(const QString &id, const QString &name)
{
    // "${HTTP_BASE}" stays in the text as it is, for the service to fill in. Giving arg() both
    // values at once replaces every %1 and %2 in a single pass, so a "%1" inside the name would
    // not be expanded again.
    return QStringLiteral("{\"vid\": %1, \"vname\": \"%2\", \"img\": \"${HTTP_BASE}/img/banner/%1.jpg\","
        "        \"pic\": \"${HTTP_BASE}/img/poster/%1.jpg\", \"content\": \"简介\"}")
        .arg(id, name);
}

// The home page in a window of its own, as the shell shows it.
struct HomeWindow : PageWindow {
    // Borrowed from the page's object tree, so it is valid only as long as the page. Null when the
    // page did not load or holds no such child.
    HomePageState *state = nullptr;

    HomeWindow() : PageWindow(QStringLiteral("HomePage.qml"))
    {
        if (page)
            state = page->findChild<HomePageState *>();
    }
};

} // namespace

// Every test goes the same way: build a service with its scripted answers, hand its catalogue to
// setPageCatalog(), then build the HomeWindow, which takes no catalogue itself and so must come
// after that call. Locals are destroyed in reverse order, so the window goes before the service it
// reads from, and cleanup() runs after both are gone. Keep the service declared above the window
// in new tests. The checks then follow the state's phase and look items up by object name.
class TestHomePage : public QObject {
    Q_OBJECT

    CatalogPageRun m_run;
    // Another name for the run's own list, so the tests read what the run records. It must stay
    // below m_run, since members are initialised in the order they are declared and this one binds
    // to a part of it.
    QList<QString> &m_opened = m_run.opened;

private slots:
    void initTestCase()
    {
        // Skipping here skips every test function of the class, so none of them has to ask again
        // whether the service can be started.
        if (!StandInService::isBuilt())
            QSKIP("the stand-in service library is not built");
        m_run.start();
    }
    // Qt Test calls this before each test function, so ids opened by one test do not show up in
    // the next one's comparison.
    void init() { failOnOwnQmlWarnings(); m_run.reset(); }
    void cleanup() { CatalogPageRun::finish(); }

    // Plays the demo catalogue through real mouse events. The order matters: the first look for
    // the hover card must come before the pointer touches the card, and the thumbnail part needs
    // the page scrolled back to the top.
    void demoCatalogueWithHoverCard()
    {
        StandInService service;
        setPageCatalog(&service.catalog());
        HomeWindow home;
        QVERIFY(home.page && home.state);
        QVERIFY(QTest::qWaitForWindowExposed(home.window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(home.state->phase(), HomePageState::Banners, kWait);
        QVERIFY(findItem(home.page.get(), QStringLiteral("home-banner"))->isVisible());
        QCOMPARE(findAll(home.page.get(), QStringLiteral("home-banner-thumbnail-")).size(), 5);
        QList<QQuickItem *> cards = findAll(home.page.get(), QStringLiteral("video-card-"));
        // The name labels share the cards' prefix; left in, they would push the count above ten.
        cards.removeIf([](QQuickItem *item) { return item->objectName() == QStringLiteral("video-card-name"); });
        QCOMPARE(cards.size(), 10);
        QQuickItem *card = findItem(home.page.get(), QStringLiteral("video-card-1001"));
        QVERIFY(card);

        // Scroll the card into view, then point at it.
        auto *scroll = findItem(home.page.get(), QStringLiteral("home-scroll"));
        // Positions are measured against the content item because it moves along with the
        // scrolling: the card's place in it stays the same whatever contentY is.
        auto *content = scroll->property("contentItem").value<QQuickItem *>();
        // The column places the section below the banner when it polishes.
        QTRY_VERIFY_WITH_TIMEOUT(card->mapToItem(content, QPointF(0, 0)).y() > 656, kWait);
        // Leaves the card's top edge 100 below the top of the view. A card at 700 in the content
        // gives a contentY of 600.
        scroll->setProperty("contentY", card->mapToItem(content, QPointF(0, 0)).y() - 100);
        QTest::qWait(50);
        // Scene coordinates include the scroll offset, so the centre can only be taken after
        // contentY is set.
        const QPoint centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint();
        // A card never pointed at has no hover card yet.
        QVERIFY(!findItem(card, QStringLiteral("video-hover-card")));
        // The pointer alternates between two neighbouring points, since a move to the place it
        // already has need not count as movement. The loop stops at the first hover and gives up
        // after 50 steps of 20 ms, about a second; the check after it reports the failure.
        for (int step = 0; step < 50 && !card->property("hovered").toBool(); ++step) {
            QTest::mouseMove(home.window.get(), centre + QPoint(step % 2, 0));
            QTest::qWait(20);
        }
        QVERIFY(card->property("hovered").toBool());
        QQuickItem *hover = findItem(card, QStringLiteral("video-hover-card"));
        QVERIFY(hover && hover->isVisible());
        QCOMPARE(hover->height(), card->height());
        // The click lands while the hover card is showing, so it tests that the card still opens
        // with that on top. The whole list is compared: another id, or a second entry beside 1001,
        // does not match.
        clickAt(home.window.get(), centre);
        QTRY_COMPARE_WITH_TIMEOUT(m_opened, QList<QString>{QStringLiteral("1001")}, kWait);
        // The same small steps, now near the window's corner and away from the card, until the
        // hover ends.
        for (int step = 0; step < 50 && card->property("hovered").toBool(); ++step) {
            QTest::mouseMove(home.window.get(), QPoint(5 + step % 2, 5));
            QTest::qWait(20);
        }
        QVERIFY(!card->property("hovered").toBool());
        // Reads the pointer found earlier, so the hover card must be hidden when the pointer
        // leaves, not destroyed.
        QVERIFY(!hover->isVisible());

        // Pointing at a thumbnail selects its banner.
        QQuickItem *third = findItem(home.page.get(), QStringLiteral("home-banner-thumbnail-2"));
        // The thumbnails sit in the banner at the top of the page. Without scrolling back, the
        // point computed next could lie outside the window.
        scroll->setProperty("contentY", 0);
        QTest::qWait(50);
        const QPoint onThird = third->mapToScene(QPointF(40, 40)).toPoint();
        // Indexes count from zero, so the third thumbnail stands for banner 2. The loop waits for
        // the selection itself, not for a hover flag.
        for (int step = 0; step < 50 && home.state->selectedIndex() != 2; ++step) {
            QTest::mouseMove(home.window.get(), onThird + QPoint(step % 2, 0));
            QTest::qWait(20);
        }
        QCOMPARE(home.state->selectedIndex(), 2);
        QCOMPARE(home.state->selectedBanner().id(), home.state->controller()->state().data->banners.at(2).id);
    }

    // Counts picture requests to show that warming happens once for a set of banners, not once for
    // each change of state. Seven banners are sent and six are warmed, in the order of the list.
    void sameBannersWarmOnce()
    {
        QStringList banners;
        // The order is part of the test: the first six ids make up the signature checked below,
        // and 3003 comes last so that it is the one left out.
        const QStringList ids{"1001", "1002", "2001", "2005", "3001", "2002", "3003"};
        for (const QString &id : ids)
            banners.append(bannerJson(id, QStringLiteral("横幅") + id));
        const QString reply = QStringLiteral("{\"data\": {\"list\": [%1]}}").arg(banners.join(','));
        // One answer for each request, all alike, so a reload brings the same banners again. The
        // single arg() call fills all three places.
        StandInService service(QStringLiteral("{\"catalog.get_banners\": [%1, %1, %1]}").arg(reply));
        setPageCatalog(&service.catalog());
        HomeWindow home;
        QVERIFY(QTest::qWaitForWindowExposed(home.window.get()));
        // Keep the pointer off the thumbnails: hovering one selects its banner.
        QTest::mouseMove(home.window.get(), QPoint(2, home.window->height() - 2));
        QTRY_COMPARE_WITH_TIMEOUT(home.state->phase(), HomePageState::Banners, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(service.pictureHits(QStringLiteral("/img/banner/")), 6, kWait);
        QCOMPARE(home.state->lastPrecacheSignature(), QStringLiteral("1001|1002|2001|2005|3001|2002"));

        // The state changes again and again with the same six banners.
        for (int index = 1; index < 6; ++index) {
            // Goes through indexes 1 to 5 and stays on each for a moment, so that the page can
            // react before the next change.
            home.state->selectBanner(index);
            QTest::qWait(30);
        }
        home.state->retry();
        QTRY_VERIFY_WITH_TIMEOUT(!home.state->controller()->state().loading, kWait);
        // The loop above left index 5 selected. A reload puts the selection back on the first
        // banner, even though the banners are the same.
        QCOMPARE(home.state->selectedIndex(), 0);
        // Walks back from 5 to 0, so each of the six is also selected after the reload.
        for (int index = 5; index >= 0; --index) {
            home.state->selectBanner(index);
            QTest::qWait(30);
        }
        // Every backdrop shown came from the cache; the seventh is never asked for.
        auto *backdrop = findItem(home.page.get(), QStringLiteral("banner-picture"));
        QTRY_COMPARE_WITH_TIMEOUT(backdrop->property("status").toInt(), int(NetworkPicture::Ready), kWait);
        // Eleven selections and one reload later the count is still the six of the first warm-up.
        QCOMPARE(service.pictureHits(QStringLiteral("/img/banner/")), 6);
        QCOMPARE(service.pictureHits(QStringLiteral("/img/banner/3003.jpg")), 0);
        // The first load and the retry. This proves that the reload reached the service; otherwise
        // the unchanged picture count would say nothing about it.
        QCOMPARE(service.requests(QStringLiteral("catalog.get_banners")), 2);
    }

    // Warmed banners no view shows keep only their fetched bytes; the banner
    // then picked shows its picture at once, decoded again from them, without
    // a second fetch, and the one it replaces drops back to its bytes.
    void warmedBannersShowAtOnce()
    {
        StandInService service;
        setPageCatalog(&service.catalog());
        HomeWindow home;
        QVERIFY(QTest::qWaitForWindowExposed(home.window.get()));
        QTest::mouseMove(home.window.get(), QPoint(2, home.window->height() - 2));
        QTRY_COMPARE_WITH_TIMEOUT(home.state->phase(), HomePageState::Banners, kWait);
        // mid() returns fewer when the list is shorter, so the counts below follow the size of
        // this list instead of a fixed six.
        const QList<VideoInfo> banners = home.state->controller()->state().data->banners.mid(0, 6);
        // With three banners the last loop still has one to check, index 1, which was shown and
        // then replaced. With two it would check nothing.
        QVERIFY(banners.size() >= 3);
        QTRY_COMPARE_WITH_TIMEOUT(service.pictureHits(QStringLiteral("/img/banner/")), int(banners.size()), kWait);
        auto *backdrop = qobject_cast<NetworkPicture *>(findItem(home.page.get(), QStringLiteral("banner-picture")));
        QVERIFY(backdrop);
        QTRY_COMPARE_WITH_TIMEOUT(int(backdrop->status()), int(NetworkPicture::Ready), kWait);
        // The cache is asked by address and width together, so this must be the width the backdrop
        // really decodes at. It is read once the picture is ready.
        const int width = backdrop->decodeWidth();
        QVERIFY(width > 0);
        PictureCache &cache = PictureCache::instance();
        for (int index = 1; index < banners.size(); ++index) {
            const QUrl url(bannerUrl(banners.at(index)));
            // Waits for the exact state, bytes without a decoded picture. Going on earlier could
            // find a picture still decoded from the warm-up, and the test would not show that
            // decoding again is immediate.
            QTRY_VERIFY2_WITH_TIMEOUT(cache.held(url, width) == PictureCache::Held::Bytes, qPrintable(url.toString()),
                                      kWait);
        }

        for (int index = 1; index < banners.size(); ++index) {
            // From here to the end of the loop body plain checks are used on purpose: a QTRY check
            // would run the event loop and hide a picture that only arrives later.
            home.state->selectBanner(index);
            // In the same turn of the event loop: no frame without the picture.
            QCOMPARE(backdrop->source(), QUrl(bannerUrl(banners.at(index))));
            QCOMPARE(int(backdrop->status()), int(NetworkPicture::Ready));
            // The smaller of the two: a decode width of 1600 gives 1280, one of 800 gives 800.
            QCOMPARE(backdrop->image().width(), std::min(width, 1280));
            QVERIFY(!findItem(home.page.get(), QStringLiteral("banner-placeholder"))->isVisible());
        }
        QCOMPARE(service.pictureHits(QStringLiteral("/img/banner/")), int(banners.size()));
        // Those shown in between and replaced keep only their bytes again.
        for (int index = 1; index + 1 < banners.size(); ++index) {
            QTRY_COMPARE_WITH_TIMEOUT(cache.held(QUrl(bannerUrl(banners.at(index))), width), PictureCache::Held::Bytes,
                                      kWait);
        }
    }

    // A shown picture lives in its texture only: the cache keeps the fetched
    // bytes. When the texture goes (the item leaves the window and comes
    // back), the picture is decoded again from them and shown as before.
    void shownPicturesLiveInTheirTexture()
    {
        StandInService service;
        setPageCatalog(&service.catalog());
        HomeWindow home;
        QQuickWindow *window = home.window.get();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::mouseMove(window, QPoint(2, window->height() - 2));
        QTRY_COMPARE_WITH_TIMEOUT(home.state->phase(), HomePageState::Banners, kWait);
        auto *backdrop = qobject_cast<NetworkPicture *>(findItem(home.page.get(), QStringLiteral("banner-picture")));
        QVERIFY(backdrop);
        QTRY_COMPARE_WITH_TIMEOUT(int(backdrop->status()), int(NetworkPicture::Ready), kWait);
        PictureCache &cache = PictureCache::instance();
        QTRY_COMPARE_WITH_TIMEOUT(cache.held(backdrop->source(), backdrop->decodeWidth()), PictureCache::Held::Bytes,
                                  kWait);
        // The thumbnails drawn over the backdrop load on their own: the box
        // is taken once every picture in it shows.
        QQuickItem *banner = findItem(home.page.get(), QStringLiteral("home-banner"));
        QVERIFY(banner);
        // An empty prefix is used to walk all items under the banner; the cast then keeps the
        // pictures, the backdrop among them.
        QList<NetworkPicture *> inBox;
        for (QQuickItem *item : findAll(banner, QString()))
            if (auto *picture = qobject_cast<NetworkPicture *>(item))
                inBox.append(picture);
        // More than the backdrop alone, or the wait that follows would not cover the thumbnails.
        QVERIFY(inBox.size() > 1);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(inBox.cbegin(), inBox.cend(),
                                             [](NetworkPicture *p) { return p->status() == NetworkPicture::Ready; }),
                                 kWait);
        // The mapped rectangle may have fractions. toAlignedRect() grows it outwards to whole
        // pixels, so 10.4 to 20.2 becomes 10 to 21, and the intersection cuts off what lies
        // outside the window. Both grabs are cut with this same box.
        const QRect box = backdrop->mapRectToScene(backdrop->boundingRect()).toAlignedRect()
            & QRect(QPoint(0, 0), window->size());
        QVERIFY(!box.isEmpty());
        const QImage shown = window->grabWindow().copy(box);
        // The test's accessor decodes it again, and lets go at once.
        QCOMPARE(backdrop->image().width(), std::min(backdrop->decodeWidth(), 1280));
        // Checked without waiting: reading image() just before must not leave a decoded copy in
        // the cache.
        QCOMPARE(cache.held(backdrop->source(), backdrop->decodeWidth()), PictureCache::Held::Bytes);

        QQuickItem *parent = backdrop->parentItem();
        // Set up before the item is taken out, so the frame that follows cannot be missed.
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        // This changes only the visual parent. Ownership stays as it was, so the item lives on
        // outside the window and the pointer can be used to put it back.
        backdrop->setParentItem(nullptr);
        window->update();
        // A frame has to be drawn while the item is out. Put back before that, it might never have
        // been missing from the rendered scene.
        QTRY_VERIFY_WITH_TIMEOUT(swapped.count() > 0, kWait);
        backdrop->setParentItem(parent);
        // Compares the pixels, and again until they match, since the picture must first be decoded
        // and uploaded. setParentItem() puts the item last among its siblings, so an equal grab
        // also shows that it does not cover the thumbnails.
        QTRY_VERIFY_WITH_TIMEOUT(window->grabWindow().copy(box) == shown, kWait);
        QCOMPARE(int(backdrop->status()), int(NetworkPicture::Ready));
        QTRY_COMPARE_WITH_TIMEOUT(cache.held(backdrop->source(), backdrop->decodeWidth()), PictureCache::Held::Bytes,
                                  kWait);
        // pictureHits() takes a path on the service, hence path() instead of the full address. One
        // hit in total means the second decode used the bytes already held.
        QCOMPARE(service.pictureHits(QUrl(backdrop->source()).path()), 1);
    }

    // An empty banner list leaves only the hot section. Its four titles each take another way:
    // 9001 names a picture that fails to load, 9002 a local file, 9003 none at all, and 1001 a
    // good one to compare with.
    void hotOnlyWithFailedPictures()
    {
        StandInService service(QStringLiteral("{"
        "            \"catalog.get_banners\": [{\"data\": {\"list\": []}}],"
        "            \"catalog.get_video_list\": [{\"data\": ["
        "                {\"id\": 9001, \"name\": \"失联海报\", \"pic\": \"${HTTP_BASE}/img/poster/none-9001.jpg\", \"ischarge\": 1},"
        "                {\"id\": 9002, \"name\": \"本地图片\", \"pic\": \"file:///etc/hostname\"},"
        "                {\"id\": 9003, \"name\": \"没有图片\"},"
        "                {\"id\": 1001, \"name\": \"星海旅人\", \"pic\": \"${HTTP_BASE}/img/poster/1001.jpg\"}]}]}"));
        setPageCatalog(&service.catalog());
        HomeWindow home;
        QVERIFY(QTest::qWaitForWindowExposed(home.window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(home.state->phase(), HomePageState::HotOnly, kWait);
        QVERIFY(!findItem(home.page.get(), QStringLiteral("home-banner"))->isVisible());
        QVERIFY(findItem(home.page.get(), QStringLiteral("home-hot-section"))->isVisible());

        // Looks within the card, because each card has a picture of that name, and searches anew
        // on each call, so a QTRY check reads the item that is there at that moment.
        const auto picture = [&](const QString &id) {
            return findItem(findItem(home.page.get(), QStringLiteral("video-card-") + id),
                            QStringLiteral("poster-picture"));
        };
        const auto placeholderShown = [&](const QString &id) {
            QQuickItem *card = findItem(home.page.get(), QStringLiteral("video-card-") + id);
            return findItem(card, QStringLiteral("poster-placeholder"))->isVisible();
        };
        QTRY_COMPARE_WITH_TIMEOUT(picture(QStringLiteral("1001"))->property("status").toInt(),
                                  int(NetworkPicture::Ready), kWait);
        // Once 1001 is ready and 9001 has failed, the rest can be checked without waiting.
        QTRY_COMPARE_WITH_TIMEOUT(picture(QStringLiteral("9001"))->property("status").toInt(),
                                  int(NetworkPicture::Error), kWait);
        QVERIFY(placeholderShown(QStringLiteral("9001")));
        QVERIFY(placeholderShown(QStringLiteral("9002")));
        QVERIFY(placeholderShown(QStringLiteral("9003")));
        QVERIFY(!placeholderShown(QStringLiteral("1001")));
        // Null, not Error: the local address never becomes a load that could fail, while 9001 was
        // asked for and did fail.
        QCOMPARE(picture(QStringLiteral("9002"))->property("status").toInt(), int(NetworkPicture::Null));
        // A failed picture is asked for once and not again while the page stays open.
        QCOMPARE(service.pictureHits(QStringLiteral("/img/poster/none-9001.jpg")), 1);
        // Only the paid title wears the badge.
        QVERIFY(findItem(findItem(home.page.get(), QStringLiteral("video-card-9001")),
                         QStringLiteral("vip-corner-badge"))->isVisible());
        QVERIFY(!findItem(findItem(home.page.get(), QStringLiteral("video-card-1001")),
                          QStringLiteral("vip-corner-badge"))->isVisible());
    }

    // 20,000 hot titles where ten were asked for, the first named by 10 MB:
    // ten cards paint, the long name cut with "…".
    // Posters round their corners in the picture itself, once, when it is
    // decoded: the picture has the poster's shape, its corners are clear, and
    // no layer is kept for it.
    void posterPicturesAreRounded()
    {
        StandInService service;
        setPageCatalog(&service.catalog());
        HomeWindow home;
        QVERIFY(QTest::qWaitForWindowExposed(home.window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(home.state->phase(), HomePageState::Banners, kWait);
        QQuickItem *card = findItem(home.page.get(), QStringLiteral("video-card-1001"));
        QVERIFY(card);
        auto *picture = qobject_cast<NetworkPicture *>(findItem(card, QStringLiteral("poster-picture")));
        QVERIFY(picture);
        QTRY_COMPARE_WITH_TIMEOUT(int(picture->status()), int(NetworkPicture::Ready), kWait);
        QVERIFY(!findItem(card, QStringLiteral("poster-placeholder"))->isVisible());

        const QImage image = picture->image();
        // Larger than the corner radius both ways, so the corner and middle pixels read below are
        // different places. The next check allows one pixel for rounding: a poster of 200 by 280
        // decoded 400 wide should be 560 high, give or take one.
        QVERIFY(image.height() > 8 && image.width() > 8);
        // The poster's shape, to the pixel.
        QVERIFY(qAbs(image.height() - image.width() * picture->height() / picture->width()) <= 1.0);
        // With the software renderer the pictures stay square. The expected radius and corner
        // alpha follow from this, so the test holds on either kind of renderer.
        const bool rounded = home.window->rendererInterface()->graphicsApi() != QSGRendererInterface::Software;
        QCOMPARE(picture->radius(), rounded ? 8.0 : 0.0);
        const QList<QPoint> corners = {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
                                       QPoint(image.width() - 1, image.height() - 1)};
        for (const QPoint &corner : corners)
            QCOMPARE(qAlpha(image.pixel(corner)), rounded ? 0 : 255);
        QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        // The middle of the top edge is opaque, so only the corners are cut and not the whole
        // border.
        QCOMPARE(qAlpha(image.pixel(image.width() / 2, 0)), 255);

        // An enabled layer would draw its item into a texture of its own. Items whose layer
        // property gives no object pass as well.
        for (QQuickItem *item : findAllItems(card, QString())) {
            const auto *layer = item->property("layer").value<QObject *>();
            QVERIFY2(!layer || !layer->property("enabled").toBool(), qPrintable(item->objectName()));
        }
    }

    void oversizedReplyPaintsTenCards()
    {
        StandInService service(oversizedListScenario(20000, 10 * 1024 * 1024));
        setPageCatalog(&service.catalog());
        HomeWindow home;
        QVERIFY(QTest::qWaitForWindowExposed(home.window.get()));
        // Four times the usual limit, as a reply of this size takes longer to build, send and
        // read.
        QTRY_COMPARE_WITH_TIMEOUT(home.state->phase(), HomePageState::Banners, 60000);
        QList<QQuickItem *> cards = findAll(home.page.get(), QStringLiteral("video-card-"));
        cards.removeIf([](QQuickItem *item) { return item->objectName() == QStringLiteral("video-card-name"); });
        QCOMPARE(cards.size(), 10);
        QQuickItem *name = findItem(findItem(home.page.get(), QStringLiteral("video-card-1")),
                                    QStringLiteral("video-card-name"));
        QVERIFY(name);
        const QString shown = name->property("text").toString();
        // The limit counts the closing "…" too: the cut name, with the ellipsis as its last
        // character, is exactly this long.
        QCOMPARE(shown.size(), kServiceNameLength);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        // The window goes on painting.
        QSignalSpy frames(home.window.get(), &QQuickWindow::frameSwapped);
        // An idle window draws no frames, so one has to be asked for; the spy is already listening
        // when it comes.
        home.window->update();
        QVERIFY(frames.wait(kWait));
    }

    // Takes one page through a failed load and then, by a retry, through an empty one.
    void failedAndEmptyStates()
    {
        // Each method answers from its own list, one entry for each request. The banner entry that
        // holds only a delay leaves the first answer as it would be anyway, so the first load
        // fails through the hot list alone. The second entries are both empty.
        StandInService service(QStringLiteral("{"
        "            \"catalog.get_video_list\": [{\"error\": {\"message\": \"列表接口超时\"}}, {\"data\": []}],"
        "            \"catalog.get_banners\": [{\"delay_ms\": 0}, {\"data\": {\"list\": []}}]}"));
        setPageCatalog(&service.catalog());
        HomeWindow home;
        // Checked before the event loop has run, so no answer can have come in yet.
        QVERIFY(home.state->phase() == HomePageState::Loading);
        QTRY_COMPARE_WITH_TIMEOUT(home.state->phase(), HomePageState::Failed, kWait);
        QQuickItem *error = findItem(home.page.get(), QStringLiteral("home-error"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->property("title").toString(), QStringLiteral("首页加载失败"));
        QVERIFY(home.state->errorHelpText().contains(QStringLiteral("列表接口超时")));

        // The second load uses the second entries: no banners and no hot titles, which counts as
        // empty and not as failed.
        home.state->retry();
        QTRY_COMPARE_WITH_TIMEOUT(home.state->phase(), HomePageState::Empty, kWait);
        QQuickItem *empty = findItem(home.page.get(), QStringLiteral("home-empty"));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->property("message").toString(), QStringLiteral("暂无首页数据"));
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
