// Where a header pop-up's panel goes, and when it opens and closes.
#include "FakeClock.h"
#include "HoverPopupState.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;

// Lets the enum travel as a column of the placement table, since Qt Test stores the cells by
// metatype. The macro has to stand at global scope, ahead of the first addColumn or QFETCH that
// uses the type.
Q_DECLARE_METATYPE(tavik::HeaderPopupPlacement)

namespace {
// An anchor laid out at a place in a window of its own.
struct Anchored {
    // Members go in reverse order: the state first, then the anchor it points at, then the window
    // whose content item holds the anchor.
    QQuickWindow window;
    QQuickItem anchor;
    HoverPopupState state;

    // The box is in the content item's coordinates. The panel is 400 wide unless a test sets
    // another width before opening.
    explicit Anchored(QRectF box, double windowWidth = 1280)
    {
        window.contentItem()->setSize(QSizeF(windowWidth, 760));
        anchor.setParentItem(window.contentItem());
        anchor.setPosition(box.topLeft());
        anchor.setSize(box.size());
        state.setAnchor(&anchor);
        state.setPanelWidth(400);
    }
};
} // namespace

// The placement rule is checked as a plain function over a table; opening and closing are checked
// on a real HoverPopupState, with virtual time wherever a delay matters.
class TestHoverPopup : public QObject {
    Q_OBJECT

private slots:
    void placement_data()
    {
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<double>("overlayWidth");
        QTest::addColumn<double>("panelWidth");
        QTest::addColumn<HeaderPopupPlacement>("placement");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("arrowInset"); // -1: centred

        const auto center = HeaderPopupPlacement::Center;
        const auto right = HeaderPopupPlacement::BottomRight;
        // The anchor's middle is 500 + 15 = 515, less half the panel gives 315. The top is the
        // anchor's bottom plus a gap of 8: 17 + 30 + 8 = 55.
        QTest::newRow("centred under the anchor") << QRectF(500, 17, 30, 30) << 1280.0 << 400.0 << center
                                                  << 315.0 << 55.0 << -1.0;
        // Centring would give 1245 - 200 = 1045, but the panel may start no further right than
        // 1280 - 400 - 8 = 872.
        QTest::newRow("near the right edge: shifted left, 8 px inside")
            << QRectF(1230, 17, 30, 30) << 1280.0 << 400.0 << center << 872.0 << 55.0 << -1.0;
        // The right-hand limit is 410 - 400 - 8 = 2 here, below the left margin. The left margin
        // wins, so the limits must be applied in that order.
        QTest::newRow("window narrower than panel + 16: 8 px from the left")
            << QRectF(300, 17, 30, 30) << 410.0 << 400.0 << center << 8.0 << 55.0 << -1.0;
        QTest::newRow("window narrower than the panel") << QRectF(100, 17, 30, 30) << 300.0 << 400.0 << center
                                                        << 8.0 << 55.0 << -1.0;
        QTest::newRow("near the left edge") << QRectF(2, 17, 30, 30) << 1280.0 << 400.0 << center << 8.0
                                            << 55.0 << -1.0;
        // Right edges line up: 1130 - 180 = 950. Half the anchor less 8 is only 7, so the arrow's
        // lower bound of 8 applies.
        QTest::newRow("bottomRight under a 30 px anchor: arrow raised to 8")
            << QRectF(1100, 17, 30, 30) << 1280.0 << 180.0 << right << 950.0 << 55.0 << 8.0;
        // Wide enough for neither bound to matter: 60 / 2 - 8 = 22, with the panel at 1060 - 180 =
        // 880.
        QTest::newRow("bottomRight under a 60 px anchor") << QRectF(1000, 10, 60, 40) << 1280.0 << 180.0 << right
                                                          << 880.0 << 58.0 << 22.0;
        // Half the anchor less 8 would be 192, beyond the panel's own middle at 180 / 2 = 90.
        QTest::newRow("bottomRight arrow capped at half the panel")
            << QRectF(600, 10, 400, 40) << 1280.0 << 180.0 << right << 820.0 << 58.0 << 90.0;
    }

    void placement()
    {
        QFETCH(QRectF, anchor);
        QFETCH(double, overlayWidth);
        QFETCH(double, panelWidth);
        QFETCH(HeaderPopupPlacement, placement);
        QFETCH(double, left);
        QFETCH(double, top);
        QFETCH(double, arrowInset);
        const HoverPanelPlacement place = placeHoverPanel(anchor, overlayWidth, panelWidth, placement);
        QCOMPARE(place.left, left);
        QCOMPARE(place.top, top);
        // An empty inset becomes -1, which no row expects as a real inset, so a centred arrow
        // cannot pass for a placed one.
        QCOMPARE(place.arrowInset.value_or(-1), arrowInset);
    }

    void placementTexts()
    {
        QCOMPARE(placementText(HeaderPopupPlacement::Center), QStringLiteral("_HeaderPopupPlacement.center"));
        QCOMPARE(placementText(HeaderPopupPlacement::BottomRight),
                 QStringLiteral("_HeaderPopupPlacement.bottomRight"));
    }

    // The anchor sits in a nested item, so its own position (8, 5) is not its place in the window,
    // (1208, 15). Its right edge is then 1238 and the panel's top 15 + 30 + 8 = 53.
    void opensUnderTheAnchorInWindowCoordinates()
    {
        Anchored a(QRectF(0, 0, 30, 30));
        auto *slot = new QQuickItem(a.window.contentItem());
        slot->setPosition(QPointF(1200, 10));
        a.anchor.setParentItem(slot);
        a.anchor.setPosition(QPointF(8, 5));
        a.state.setPlacement(HoverPopupState::BottomRight);
        a.state.setPanelWidth(180);
        a.state.openPopup();
        QVERIFY(a.state.isOpen());
        QCOMPARE(a.state.panelX(), 1238.0 - 180.0);
        QCOMPARE(a.state.panelY(), 53.0);
        QVERIFY(a.state.hasArrowInset());
        QCOMPARE(a.state.arrowInsetOrZero(), 8.0);
    }

    void anchorWithoutSizeDoesNotOpen()
    {
        Anchored a(QRectF(100, 10, 0, 0));
        a.state.openPopup();
        QVERIFY(!a.state.isOpen());
        // The refused attempt must not count as an opening either.
        QCOMPARE(a.state.openings(), 0);
    }

    void closesOnly140MsAfterLeaving()
    {
        // Declared before the Anchored, so that it outlives the state whose delayed close it
        // drives.
        VirtualTime time;
        Anchored a(QRectF(500, 17, 30, 30));
        a.state.openPopup();
        a.state.scheduleClose();
        QVERIFY(a.state.isClosing());
        // One millisecond short of the delay, so the two steps together pin the limit at exactly
        // 140.
        time.advance(std::chrono::milliseconds(139));
        QVERIFY(a.state.isOpen());
        time.advance(std::chrono::milliseconds(1));
        QVERIFY(!a.state.isOpen());
        QVERIFY(!a.state.isClosing());
    }

    void reenteringKeepsOnePanel_data()
    {
        QTest::addColumn<bool>("throughPanel");
        QTest::newRow("back onto the anchor") << false;
        QTest::newRow("down into the panel") << true;
    }

    void reenteringKeepsOnePanel()
    {
        QFETCH(bool, throughPanel);
        VirtualTime time;
        Anchored a(QRectF(500, 17, 30, 30));
        QSignalSpy opened(&a.state, &HoverPopupState::openChanged);
        a.state.openPopup();
        a.state.openPopup(); // hovering again while open
        a.state.scheduleClose();
        time.advance(std::chrono::milliseconds(100));
        if (throughPanel)
            a.state.cancelClose();
        else
            a.state.openPopup();
        // The close was due 40 ms after the return; going far past that shows it was dropped and
        // not merely put off.
        time.advance(std::chrono::milliseconds(1000));
        QVERIFY(a.state.isOpen());
        QCOMPARE(a.state.openings(), 1);
        // One signal in all: neither the second hover nor the return closed and reopened the panel
        // on the way.
        QCOMPARE(opened.count(), 1);
    }

    void movingFromAnchorToPanelKeepsItOpen()
    {
        // The panel's entry may be reported before the anchor's exit.
        VirtualTime time;
        Anchored a(QRectF(500, 17, 30, 30));
        // Nothing calls openPopup here; the hover alone has to open the panel.
        a.state.setAnchorHovered(true);
        a.state.setPanelHovered(true);
        a.state.setAnchorHovered(false);
        time.advance(std::chrono::milliseconds(1000));
        QVERIFY(a.state.isOpen());
        a.state.setPanelHovered(false);
        // With both hovers gone the usual delay runs, counted from the panel's exit.
        time.advance(std::chrono::milliseconds(140));
        QVERIFY(!a.state.isOpen());
    }

    void closeActionClosesAtOnce()
    {
        VirtualTime time;
        Anchored a(QRectF(500, 17, 30, 30));
        a.state.openPopup();
        a.state.scheduleClose();
        a.state.closePopup();
        QVERIFY(!a.state.isOpen());
        // The close scheduled before must be gone too, or it would later shut a panel opened
        // afresh.
        QCOMPARE(time.scheduler().pendingCount(), 0);
        // Opens afresh afterwards.
        a.state.openPopup();
        QCOMPARE(a.state.openings(), 2);
    }
};

QTEST_MAIN(TestHoverPopup)
#include "tst_hover_popup.moc"
