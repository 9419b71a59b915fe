import QtQuick
import QtQuick.Controls
import Tavik.Views

// A header drop-down: the anchor given as the children, and a panel that
// floats in the window's overlay below it while the pointer rests on the
// anchor or the panel (or after a click on the anchor). It closes 140 ms
// after the pointer has left both. `panel` builds the content; an entry
// calls closePopup() before it does its work.
Item {
    id: popup
    property int placement: HoverPopupState.Center
    property real panelWidth: 180
    property real panelPadding: 0
    property Component panel
    property string panelName: "hover-popup-panel"
    default property alias anchorContent: anchorArea.data
    readonly property bool open: popupState.open
    readonly property HoverPopupState state: popupState

    function closePopup() {
        popupState.closePopup()
    }

    implicitWidth: anchorArea.childrenRect.width
    implicitHeight: anchorArea.childrenRect.height

    HoverPopupState {
        id: popupState
        anchor: popup
        placement: popup.placement
        panelWidth: popup.panelWidth
    }
    Item {
        id: anchorArea
        anchors.fill: parent
    }
    HoverHandler {
        onHoveredChanged: popupState.setAnchorHovered(hovered)
    }
    TapHandler {
        onTapped: popupState.openPopup()
    }
    // The open panel, in the window's overlay above everything else.
    HeaderPopoverPanel {
        objectName: popup.panelName
        parent: popup.Overlay.overlay
        x: popupState.panelX
        y: popupState.panelY
        width: popup.panelWidth
        height: implicitHeight
        visible: popupState.open
        padding: popup.panelPadding
        hasArrowInset: popupState.hasArrowInset
        arrowInset: popupState.arrowInset
        // The whole panel, arrow and padding included, keeps it open.
        onHoveredChanged: popupState.setPanelHovered(hovered)

        Loader {
            width: parent.width
            active: popupState.open
            sourceComponent: popup.panel
        }
    }
}
