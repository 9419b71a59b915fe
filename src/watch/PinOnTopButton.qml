import QtQuick
import Tavik.Watch

// Keeps the window above the others, or lets it go; the pin is turned −45°.
TitleBarIconButton {
    id: root
    required property WatchPageController controller

    glyph: PlayerGlyphs.pin
    label: "置顶"
    iconRotation: -45
    active: pin.pinned
    onTapped: pin.togglePinOnTop()

    PinOnTopButtonState {
        id: pin
        controller: root.controller
    }
}
