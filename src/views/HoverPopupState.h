#pragma once

#include "time/OneShotTimer.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace tavik {

// Where a header pop-up's panel sits under its anchor.
enum class HeaderPopupPlacement {
    // Centred under the anchor, the arrow in the panel's middle.
    Center,
    // Right edges aligned, the arrow under the anchor's centre.
    BottomRight,
};

// "_HeaderPopupPlacement.center" / "_HeaderPopupPlacement.bottomRight".
QString placementText(HeaderPopupPlacement placement);

struct HoverPanelPlacement {
    double left = 0;
    double top = 0;
    // Space right of the arrow; none centres it.
    std::optional<double> arrowInset;

    bool operator==(const HoverPanelPlacement &) const = default;
};

// The panel's place for an anchor (in the overlay's coordinates) in an
// overlay `overlayWidth` wide: 8 px below the anchor and at least 8 px inside
// both window edges (the left one wins in a window too narrow for both).
HoverPanelPlacement placeHoverPanel(const QRectF &anchor, double overlayWidth, double panelWidth,
                                    HeaderPopupPlacement placement);

// The state of one hover pop-up: whether its panel is open and where, and
// the pending close. The pointer on the anchor opens the panel; leaving the
// anchor or the panel closes it 140 ms later unless the pointer comes back.
class HoverPopupState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *anchor READ anchor WRITE setAnchor NOTIFY anchorChanged FINAL)
    Q_PROPERTY(Placement placement READ placement WRITE setPlacement NOTIFY placementChanged FINAL)
    Q_PROPERTY(double panelWidth READ panelWidth WRITE setPanelWidth NOTIFY panelWidthChanged FINAL)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged FINAL)
    Q_PROPERTY(double panelX READ panelX NOTIFY openChanged FINAL)
    Q_PROPERTY(double panelY READ panelY NOTIFY openChanged FINAL)
    Q_PROPERTY(bool hasArrowInset READ hasArrowInset NOTIFY openChanged FINAL)
    Q_PROPERTY(double arrowInset READ arrowInsetOrZero NOTIFY openChanged FINAL)
    Q_PROPERTY(bool closing READ isClosing NOTIFY closingChanged FINAL)
public:
    enum Placement { Center, BottomRight };
    Q_ENUM(Placement)

    static constexpr std::chrono::milliseconds kCloseDelay{140};

    explicit HoverPopupState(QObject *parent = nullptr);
    ~HoverPopupState() override;

    QQuickItem *anchor() const { return m_anchor; }
    void setAnchor(QQuickItem *anchor);
    Placement placement() const { return m_placement; }
    void setPlacement(Placement placement);
    double panelWidth() const { return m_panelWidth; }
    void setPanelWidth(double width);

    bool isOpen() const { return m_open; }
    bool isClosing() const { return m_closing; }
    const HoverPanelPlacement &panelPlacement() const { return m_place; }
    double panelX() const { return m_place.left; }
    double panelY() const { return m_place.top; }
    bool hasArrowInset() const { return m_place.arrowInset.has_value(); }
    double arrowInsetOrZero() const { return m_place.arrowInset.value_or(0); }
    // How many times a panel was put on screen.
    int openings() const { return m_openings; }

    // Opens the panel under the anchor; nothing when it is open already or
    // the anchor is not laid out yet. Cancels a pending close either way.
    Q_INVOKABLE void openPopup();
    Q_INVOKABLE void scheduleClose();
    // The pointer came back onto the panel.
    Q_INVOKABLE void cancelClose();
    // Closes at once; the action a panel's entries run before their work.
    Q_INVOKABLE void closePopup();

    // The pointer on the anchor and on the panel. Moving from one to the
    // other may report the entry before the exit, so the close is scheduled
    // only once the pointer is on neither.
    Q_INVOKABLE void setAnchorHovered(bool hovered);
    Q_INVOKABLE void setPanelHovered(bool hovered);

signals:
    void anchorChanged();
    void placementChanged();
    void panelWidthChanged();
    void openChanged();
    void closingChanged();

private:
    void setClosing(bool closing);

    QPointer<QQuickItem> m_anchor;
    Placement m_placement = Center;
    double m_panelWidth = 0;
    bool m_open = false;
    bool m_closing = false;
    bool m_anchorHovered = false;
    bool m_panelHovered = false;
    HoverPanelPlacement m_place;
    int m_openings = 0;
    OneShotTimer m_closeTimer;
};

} // namespace tavik
