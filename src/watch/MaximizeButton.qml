import QtQuick
import Tavik.Watch

// Maximises or restores the window; the restore glyph while maximised, by
// whatever means the window got there.
TitleBarIconButton {
    id: root
    required property WatchPageController controller
    readonly property bool maximized: maximize.maximized

    glyph: maximize.maximized ? PlayerGlyphs.restore : PlayerGlyphs.maximize
    label: "最大化"
    active: maximize.maximized
    onTapped: maximize.toggleMaximize()

    MaximizeButtonState {
        id: maximize
        controller: root.controller
    }
}
