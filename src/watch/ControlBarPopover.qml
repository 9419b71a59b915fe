import QtQuick
import QtQuick.Controls
import Tavik.Watch

// An anchor of the control bar with a panel that floats above it in the
// window's overlay while the pointer is over the anchor or the panel. The
// panel closes 120 ms after the pointer left both, at once when it calls
// closePopoverNow(), and when another popover of the same group opens.
// A tap opens the panel unless `tapOpens` is false; `tapped` is sent either
// way. The buttons never take the keyboard from the player's shortcuts.
Item {
    id: popover
    property string label: ""
    // The panel's content, shown in the overlay while open.
    property alias panelData: panelHolder.data
    property point offset: Qt.point(0, -8)
    // The panel's width, for keeping it inside the window; 0 turns that off.
    property real panelWidth: 0
    property bool tapOpens: true
    required property PopoverGroup group
    property string panelName: objectName + "-panel"
    default property alias anchorContent: anchorArea.data
    property bool isOpen: false
    // The pointer left both anchor and panel; the panel closes soon.
    readonly property bool closing: closeTimer.running
    readonly property Item panelItem: panelBox

    signal tapped()
    signal openChanged(bool open)
    // A press in the open panel (scene coordinates) that no control under
    // it took.
    signal panelPressed(point scenePosition)

    function openPopover() {
        closeTimer.stop()
        const overlay = popover.Overlay.overlay
        if (!overlay)
            return
        if (!panelBox.visible) {
            if (popover.group.active && popover.group.active !== popover)
                (popover.group.active as ControlBarPopover)?.closePopover()
            popover.group.active = popover
            panelBox.visible = true
            place()
        }
        markOpen(true)
    }
    function closePopover() {
        if (popover.group.active === popover)
            popover.group.active = null
        panelBox.visible = false
        markOpen(false)
    }
    function closePopoverNow() {
        closeTimer.stop()
        closePopover()
    }
    // Leaving one of the two while over the other (the order of the two
    // reports is not fixed) keeps the panel.
    function pointerLeft() {
        if (!anchorHover.hovered && !panelHover.hovered)
            closeTimer.restart()
    }
    function markOpen(value: bool) {
        if (popover.isOpen === value)
            return
        popover.isOpen = value
        popover.openChanged(value)
    }
    // Bottom centre of the panel at the anchor's top centre plus the offset,
    // shifted to stay 12 px inside the window.
    function place() {
        const overlay = popover.Overlay.overlay
        if (!overlay || !popover.visible)
            return
        const top = popover.mapToItem(overlay, popover.width / 2, 0)
        const windowWidth = popover.Window.window ? popover.Window.window.width : 0
        const centre = popover.mapToItem(null, popover.width / 2, 0).x
        const shift = ControlBarMenus.shiftX(popover.panelWidth, windowWidth, centre, popover.offset.x)
        panelBox.x = top.x + popover.offset.x + shift - panelBox.width / 2
        panelBox.y = top.y + popover.offset.y - panelBox.height
    }

    implicitWidth: anchorArea.childrenRect.width
    implicitHeight: 36
    activeFocusOnTab: false
    Component.onDestruction: closePopoverNow()
    // The anchor went (the bar dropped it at a narrower width, or hid):
    // its panel goes with it.
    onVisibleChanged: {
        if (!visible)
            closePopoverNow()
    }
    // While shown, the panel follows its anchor frame by frame (a resize
    // or the bar's layout moves it); an unmoved anchor changes nothing.
    Connections {
        target: popover.Window.window
        enabled: panelBox.visible
        function onAfterAnimating() { popover.place() }
    }

    ToolTip.visible: anchorHover.hovered && popover.label !== "" && !popover.isOpen
    ToolTip.text: popover.label
    ToolTip.delay: 500

    Item {
        id: anchorArea
        anchors.fill: parent
    }
    HoverHandler {
        id: anchorHover
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: hovered ? popover.openPopover() : popover.pointerLeft()
    }
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: {
            popover.tapped()
            if (popover.tapOpens)
                popover.openPopover()
        }
    }
    Timer {
        id: closeTimer
        interval: 120
        onTriggered: popover.closePopover()
    }

    Item {
        id: panelBox
        objectName: popover.panelName
        parent: popover.Overlay.overlay
        visible: false
        width: panelHolder.childrenRect.width
        height: panelHolder.childrenRect.height
        onWidthChanged: popover.place()
        onHeightChanged: popover.place()

        HoverHandler {
            id: panelHover
            onHoveredChanged: {
                if (hovered) {
                    closeTimer.stop()
                    popover.markOpen(true)
                } else {
                    popover.pointerLeft()
                }
            }
        }
        // The panel floats over the video: a press on its captions, its
        // padding or beside a slider stays with the panel.
        PressShield {
            onPressedChanged: {
                if (pressed)
                    popover.panelPressed(point.scenePosition)
            }
        }
        Item {
            id: panelHolder
            width: childrenRect.width
            height: childrenRect.height
        }
    }
}
