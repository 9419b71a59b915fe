// Announcement pictures from hostile bodies: twelve pictures of 5,600 × 5,600
// pixels, a picture whose attributes ask for 100,000 × 100,000 pixels, one
// whose header claims that many: each is decoded at most at the size shown,
// the body's texture stays the size of the card, and closing lets go of all.
#include "AnnouncementHtmlView.h"
#include "PictureServer.h"
#include "QmlWarnings.h"
#include "RootView.h"
#include "views/PictureCache.h"
#include "views/PictureDecode.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace tavik;
using namespace tavik::test;

namespace {
// An upper limit in milliseconds; the waiting macros return as soon as their condition holds.
constexpr int kWait = 20000;
// The width the text gets in the dialog's card: a body 500 wide less 28 of margins, as the last
// test confirms.
constexpr qreal kTextWidth = 472;

// Both placeholders are filled in a single call, so a percent sign inside an address is not taken
// for another placeholder. Each picture gets a paragraph of its own, which makes the heights add
// up.
QString pictures(const PictureServer &server, const QStringList &paths, const QString &attributes = {})
{
    QString html = QStringLiteral("<p>新番导视：本周更新</p>");
    for (const QString &path : paths)
        html += QStringLiteral("<p><img %1 src=\"%2\"></p>").arg(attributes, server.url(path).toString());
    return html;
}

// An empty list counts as arrived, so callers must check the number of addresses first.
bool allArrived(const AnnouncementHtmlView &view, const QList<QUrl> &urls)
{
    return std::all_of(urls.cbegin(), urls.cend(), [&](const QUrl &url) {
        return !view.picture(url).isNull();
    });
}
} // namespace

// The server and its pictures are shared by all tests in the class, while the picture cache is
// emptied before each one.
class TestAnnouncementPictures : public QObject {
    Q_OBJECT

    PictureServer m_server;
    // Kept so that the large PNG is built once and can be served under many paths.
    QByteArray m_huge;

private slots:
    void initTestCase()
    {
        // At four bytes a pixel this decodes to about 125 MB, and twelve of them to about 1.5 GB,
        // which is why decoding at the shown size matters.
        m_huge = PictureServer::flatPng(QSize(5600, 5600));
        m_server.add(QStringLiteral("/huge.png"), m_huge);
        m_server.add(QStringLiteral("/small.png"), PictureServer::flatPng(QSize(200, 100)));
        m_server.add(QStringLiteral("/wide.png"), PictureServer::flatPng(QSize(600, 400)));
    }
    // Runs before each test and each data row. The cache is one instance for the whole process, so
    // pixels left from an earlier row could otherwise stand in for a fresh load.
    void init()
    {
        failOnOwnQmlWarnings();
        PictureCache::instance().clear();
    }

    void twelveHugePicturesAreDecodedAtTheShownSize()
    {
        QStringList paths;
        // The differing queries make twelve separate addresses, so the cache cannot serve them all
        // from one entry.
        for (int i = 0; i < 12; ++i)
            paths.append(QStringLiteral("/huge.png?n=%1").arg(i));
        for (const QString &path : paths)
            m_server.add(path, m_huge);
        // Held by pointer so that the view can be destroyed in the middle of the test, as when the
        // dialog closes.
        auto view = std::make_unique<AnnouncementHtmlView>();
        view->setWidth(kTextWidth);
        view->setHtml(pictures(m_server, paths));
        const QList<QUrl> urls = view->requestedPictures();
        QCOMPARE(urls.size(), 12);
        QTRY_VERIFY_WITH_TIMEOUT(allArrived(*view, urls), kWait);
        for (const QUrl &url : urls) {
            QCOMPARE(view->picture(url).size(), QSize(472, 472));
            QCOMPARE(view->pictureLayoutSize(url), QSizeF(kTextWidth, kTextWidth));
            QCOMPARE(PictureCache::instance().held(url, 472), PictureCache::Held::Pixels);
        }
        // Twelve squares of 472 make 5664; the line of text comes on top of that.
        QVERIFY(view->implicitHeight() > 12 * kTextWidth);

        // The dialog closes: pixels and bytes go.
        view.reset();
        for (const QUrl &url : urls)
            QCOMPARE(PictureCache::instance().held(url, 472), PictureCache::Held::Nothing);
    }

    // A picture is scaled down to the text width with its proportions kept: 600 × 400 becomes 472
    // × 314, as 472 * 400 / 600 = 314.67 loses its fraction. One width attribute sets the height
    // too, and a picture narrower than the text is not enlarged. The missing picture expects
    // QSize(0, 0) because that is the size of a null image; a default QSize would be -1 × -1.
    void pictureSizes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QSize>("decoded");
        QTest::addColumn<QSizeF>("laidOut");
        QTest::newRow("giant attributes, real picture") << "/wide.png" << "width=100000 height=100000"
                                                        << QSize(472, 314) << QSizeF(kTextWidth, 314);
        QTest::newRow("giant attributes, huge picture") << "/huge.png" << "width=\"100000\" height=\"100000\""
                                                        << QSize(472, 472) << QSizeF(kTextWidth, kTextWidth);
        QTest::newRow("small width attribute") << "/huge.png" << "width=100" << QSize(100, 100) << QSizeF(100, 100);
        QTest::newRow("own size, not enlarged") << "/small.png" << "" << QSize(200, 100) << QSizeF(200, 100);
        // No picture: a box of the attributes' size, within the text.
        QTest::newRow("giant attributes, no picture") << "/missing.png" << "width=100000 height=100000" << QSize(0, 0)
                                                      << QSizeF(kTextWidth, kTextWidth);
    }
    void pictureSizes()
    {
        QFETCH(QString, path);
        QFETCH(QString, attributes);
        QFETCH(QSize, decoded);
        QFETCH(QSizeF, laidOut);
        AnnouncementHtmlView view;
        view.setWidth(kTextWidth);
        // The spy is attached before the body is set, so that an early signal is not missed.
        QSignalSpy loaded(&view, &AnnouncementHtmlView::pictureLoaded);
        view.setHtml(pictures(m_server, {path}, attributes));
        const QUrl url = m_server.url(path);
        // Waits for the signal and not for pixels, because the row without a picture never gets
        // any.
        QTRY_VERIFY_WITH_TIMEOUT(loaded.size() > 0, kWait);
        QCOMPARE(view.picture(url).size(), decoded);
        QCOMPARE(view.pictureLayoutSize(url), laidOut);
        // The 60 leaves room for the line of text; a box laid out at the height the attributes ask
        // for would go far beyond it.
        QVERIFY(view.implicitHeight() < laidOut.height() + 60);
    }

    // A header that claims 100,000 × 100,000 pixels: not decoded, shown as
    // its placeholder.
    void pictureOverBudgetShowsItsPlaceholder()
    {
        m_server.add(QStringLiteral("/claim.png"), PictureServer::claimingPng(QSize(100000, 100000)));
        AnnouncementHtmlView view;
        view.setWidth(kTextWidth);
        QSignalSpy loaded(&view, &AnnouncementHtmlView::pictureLoaded);
        view.setHtml(pictures(m_server, {QStringLiteral("/claim.png")}, QStringLiteral("width=300 height=200")));
        QTRY_VERIFY_WITH_TIMEOUT(loaded.size() > 0, kWait);
        const QUrl url = m_server.url(QStringLiteral("/claim.png"));
        QVERIFY(view.picture(url).isNull());
        // 300 × 200 fits within the text width, so the attributes' size is used unscaled.
        QCOMPARE(view.pictureLayoutSize(url), QSizeF(300, 200));
        QCOMPARE(PictureCache::instance().held(url, 472), PictureCache::Held::Nothing);
    }

    // In the dialog's card: however long the body, the painted item (and so
    // its texture) is the visible part only, so the text is drawn at its
    // own resolution.
    void bodyPaintsOnlyTheVisiblePart()
    {
        QQuickWindow window;
        window.resize(600, 700);
        QQmlComponent component(&RootView::engine(), QUrl(QStringLiteral("qrc:/qt/qml/Tavik/Shell/AnnouncementBody.qml")));
        std::unique_ptr<QQuickItem> body(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(body, qPrintable(component.errorString()));
        // Sets the visual parent only. The unique pointer remains the owner, and being declared
        // after the window it deletes the item first.
        body->setParentItem(window.contentItem());
        body->setWidth(500);
        body->setProperty("html", pictures(m_server, {QStringLiteral("/wide.png")},
                                           QStringLiteral("width=100000 height=100000"))
                                      + QStringLiteral("<p>正文</p>").repeated(300));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *view = body->findChild<AnnouncementHtmlView *>(QStringLiteral("announcement-html"));
        QVERIFY(view);
        // The picture arrives later than the text, so the sizes are measured once it is part of
        // the layout.
        QTRY_VERIFY_WITH_TIMEOUT(!view->picture(m_server.url(QStringLiteral("/wide.png"))).isNull(), kWait);
        // The full body is over 5000 high while the view stays at 492, which is the card's limit
        // of 520 less the same 28 that separates its width from 500.
        QVERIFY(view->implicitHeight() > 5000);
        QCOMPARE(body->height(), 520.0);
        QCOMPARE(view->width(), kTextWidth);
        QCOMPARE(view->height(), 520.0 - 28);
    }
};

// Needs an application with a GUI, since a real window is shown.
QTEST_MAIN(TestAnnouncementPictures)
#include "tst_announcement_pictures.moc"
