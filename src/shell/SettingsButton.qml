import QtQuick
import Tavik.Views

// The settings icon of the header, with a red dot over its top-right corner
// while a newer version is out. It has no action of its own: its pop-up
// opens on hover or click.
HoverIconButton {
    id: button
    property bool updateAvailable: false

    icon: Icons.settings
    label: "设置"
    tappable: false

    Rectangle {
        objectName: "settings-update-dot"
        visible: button.updateAvailable
        width: 8
        height: 8
        radius: 4
        x: parent.width - 8
        y: 1
        color: Theme.accent
    }
}
