import QtQuick
import Tavik.Views
import Tavik.Watch

// The settings anchor: the animated gear, with an accent dot at its
// top-right corner while the decoding settings want a look.
Item {
    id: root
    property bool showDot: false

    implicitWidth: 36
    implicitHeight: 36

    HoverAnimatedIcon {
        anchors.centerIn: parent
        animation: "setting"
        iconName: "setting"
        size: 22
        mergePaths: true
    }
    Rectangle {
        objectName: "player-settings-dot"
        visible: root.showDot
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 5
        anchors.rightMargin: 5
        width: 7
        height: 7
        radius: 3.5
        color: Theme.accent
    }
}
