// The card grid with far more titles than a screen holds: cards exist only
// on screen and near it, and follow the scrolling.
#include "OversizedScenario.h"
#include "QmlWarnings.h"
#include "StandInService.h"
#include "TempDataDir.h"
#include "VideoView.h"
#include "AwaitTask.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace tavik;
using namespace tavik::test;

namespace {

constexpr int kWait = 15000;
constexpr int kTitles = 20000;

// The cards under `root` (a recursive walk: delegates are not found as
// children); a card's parts have names of their own.
QList<QQuickItem *> cards(QQuickItem *root)
{
    QList<QQuickItem *> found;
    const QString name = root->objectName();
    if (name.startsWith(QStringLiteral("video-card-")) && name.mid(11).toLongLong() > 0)
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found.append(cards(child));
    return found;
}

QStringList cardNames(QQuickItem *root)
{
    QStringList names;
    for (QQuickItem *card : cards(root))
        names.append(card->objectName());
    return names;
}

const char *kPage = R"(
import QtQuick
import Tavik.Catalog
Flickable {
    width: 1280
    height: 760
    contentWidth: width
    contentHeight: column.height
    property alias videos: grid.videos
    property alias gridY: grid.y
    Column {
        id: column
        width: parent.width
        Item { width: 1; height: 400 }
        VideoGrid { id: grid; width: parent.width }
    }
}
)";

} // namespace

class TestVideoGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_data;

private slots:
    void init() { failOnOwnQmlWarnings(); }

    void initTestCase()
    {
        if (!StandInService::isBuilt())
            QSKIP("the stand-in service library is not built");
        m_data = std::make_unique<TempDataDir>();
    }

    void cardsFollowTheViewport()
    {
        StandInService service(oversizedListScenario(kTitles));
        VideoListQuery query;
        query.limit = kTitles;
        const QList<VideoInfo> videos = awaitTask(service.catalog().fetchVideoList(query));
        QCOMPARE(videos.size(), kTitles);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(kPage, QUrl());
        std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(page, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(1280, 760);
        page->setParentItem(window.contentItem());
        page->setProperty("videos", QVariant::fromValue(toVideoViews(videos)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // At the top: the first rows and a screen below, not the whole list.
        QTRY_VERIFY_WITH_TIMEOUT(cardNames(page.get()).contains(QStringLiteral("video-card-1")), kWait);
        QStringList names = cardNames(page.get());
        QVERIFY2(names.size() >= 10 && names.size() <= 40, qPrintable(QString::number(names.size())));
        QVERIFY(!names.contains(QStringLiteral("video-card-200")));
        QVERIFY(page->property("contentHeight").toDouble() > 1000 * 300);

        // Deep down the list: the cards there, as many as before.
        const double gridY = page->property("gridY").toDouble();
        page->setProperty("contentY", gridY + 2000 * 400.0);
        QTRY_VERIFY_WITH_TIMEOUT(!cardNames(page.get()).contains(QStringLiteral("video-card-1")), kWait);
        names = cardNames(page.get());
        QVERIFY2(names.size() >= 10 && names.size() <= 40, qPrintable(QString::number(names.size())));
        QQuickItem *contentItem = page->property("contentItem").value<QQuickItem *>();
        const double top = page->property("contentY").toDouble();
        // Every card on screen is there, at the place of its number, and
        // drawn; the cards kept beyond the screen's edges draw nothing.
        int onScreen = 0;
        int offScreen = 0;
        int lowest = kTitles;
        for (QQuickItem *card : cards(page.get())) {
            lowest = std::min(lowest, card->objectName().mid(11).toInt());
            const double y = card->mapToItem(contentItem, QPointF(0, 0)).y();
            if (y + card->height() > top && y < top + 760) {
                ++onScreen;
                QVERIFY2(card->isVisible(), qPrintable(card->objectName()));
            } else if (y >= top + 760 || y + card->height() <= top) {
                ++offScreen;
                QVERIFY2(!card->isVisible(), qPrintable(card->objectName()));
            }
        }
        QVERIFY(onScreen >= 5);
        QVERIFY(offScreen >= 5);
        QVERIFY2(lowest > 5000, qPrintable(QString::number(lowest)));

        // Back to the top: the first cards again.
        page->setProperty("contentY", 0);
        QTRY_VERIFY_WITH_TIMEOUT(cardNames(page.get()).contains(QStringLiteral("video-card-1")), kWait);
        QVERIFY(cardNames(page.get()).size() <= 40);
    }
};

QTEST_MAIN(TestVideoGrid)
#include "tst_video_grid.moc"
