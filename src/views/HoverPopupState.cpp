/*
 * Turns hover reports from an anchor and its panel into an open flag, a panel position and a
 * delayed close. Entering the anchor computes the position once and opens; leaving both areas
 * starts the timer, and entering either again cancels it. A change of anchor, placement or width
 * while the panel is open takes effect at the next opening.
 */
#include "HoverPopupState.h"

#include <QPointer>
#include <QQuickWindow>

#include <algorithm>

namespace tavik {

namespace {
constexpr double kEdgeMargin = 8;
constexpr double kGap = 8;
constexpr double kArrowWidth = 16;
} // namespace

QString placementText(HeaderPopupPlacement placement)
{
    return placement == HeaderPopupPlacement::Center ? QStringLiteral("_HeaderPopupPlacement.center")
                                                     : QStringLiteral("_HeaderPopupPlacement.bottomRight");
}

HoverPanelPlacement placeHoverPanel(const QRectF &anchor, double overlayWidth, double panelWidth,
                                    HeaderPopupPlacement placement)
{
    HoverPanelPlacement place;
    const double wanted = placement == HeaderPopupPlacement::BottomRight ? anchor.right() - panelWidth
                                                                          : anchor.center().x() - panelWidth / 2;
    // The inner maximum keeps the clamp's upper bound from falling below its lower one, which
    // std::clamp requires. A 300 wide panel in a 1000 wide overlay may start at 692 at most; in a
    // 200 wide overlay the bound becomes 8, so the left margin wins.
    const double upper = std::clamp(overlayWidth - panelWidth - kEdgeMargin, kEdgeMargin,
                                    std::max(kEdgeMargin, overlayWidth));
    place.left = std::clamp(wanted, kEdgeMargin, upper);
    place.top = anchor.bottom() + kGap;
    if (placement == HeaderPopupPlacement::BottomRight) {
        // For an anchor 40 wide the inset is (40 - 16) / 2 = 12, which puts the arrow's centre 20
        // from the right edge, under the anchor's centre.
        place.arrowInset = std::clamp((anchor.width() - kArrowWidth) / 2, kEdgeMargin,
                                      std::max(kEdgeMargin, panelWidth / 2));
    }
    return place;
}

HoverPopupState::HoverPopupState(QObject *parent) : QObject(parent) {}

HoverPopupState::~HoverPopupState() { m_closeTimer.cancel(); }

void HoverPopupState::setAnchor(QQuickItem *anchor)
{
    if (m_anchor == anchor)
        return;
    m_anchor = anchor;
    emit anchorChanged();
}

void HoverPopupState::setPlacement(Placement placement)
{
    if (m_placement == placement)
        return;
    m_placement = placement;
    emit placementChanged();
}

void HoverPopupState::setPanelWidth(double width)
{
    if (m_panelWidth == width)
        return;
    m_panelWidth = width;
    emit panelWidthChanged();
}

void HoverPopupState::openPopup()
{
    m_closeTimer.cancel();
    setClosing(false);
    if (m_open)
        return;
    if (!m_anchor || !m_anchor->window() || m_anchor->width() <= 0 || m_anchor->height() <= 0)
        return;
    QQuickItem *overlay = m_anchor->window()->contentItem();
    if (!overlay)
        return;
    const QRectF box = m_anchor->mapRectToItem(overlay, QRectF(0, 0, m_anchor->width(), m_anchor->height()));
    // The position is stored before openChanged is emitted, because the panel's coordinates are
    // announced by that same signal.
    m_place = placeHoverPanel(box, overlay->width(), m_panelWidth,
                              m_placement == BottomRight ? HeaderPopupPlacement::BottomRight
                                                         : HeaderPopupPlacement::Center);
    m_open = true;
    ++m_openings;
    emit openChanged();
}

void HoverPopupState::scheduleClose()
{
    // The callback holds a guarded pointer, so it does nothing if the object is gone when it runs.
    QPointer<HoverPopupState> self(this);
    m_closeTimer.start(kCloseDelay, [self] {
        if (self)
            self->closePopup();
    });
    setClosing(true);
}

void HoverPopupState::cancelClose()
{
    m_closeTimer.cancel();
    setClosing(false);
}

void HoverPopupState::setAnchorHovered(bool hovered)
{
    m_anchorHovered = hovered;
    if (hovered)
        openPopup();
    else if (!m_panelHovered)
        scheduleClose();
}

void HoverPopupState::setPanelHovered(bool hovered)
{
    // Entry onto a closed panel is not recorded; a stale flag would keep the anchor's exit from
    // scheduling a close.
    m_panelHovered = hovered && m_open;
    if (m_panelHovered)
        cancelClose();
    else if (!m_anchorHovered && m_open)
        scheduleClose();
}

void HoverPopupState::closePopup()
{
    // Cleared by hand, so that the next exit from the anchor can schedule a close even if the
    // panel vanishes without reporting its own exit.
    m_panelHovered = false;
    m_closeTimer.cancel();
    setClosing(false);
    if (!m_open)
        return;
    m_open = false;
    emit openChanged();
}

void HoverPopupState::setClosing(bool closing)
{
    if (m_closing == closing)
        return;
    m_closing = closing;
    emit closingChanged();
}

} // namespace tavik
