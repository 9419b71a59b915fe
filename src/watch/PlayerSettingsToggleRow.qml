import QtQuick

// A 36 px row of the settings panel: its label, which toggles like the
// switch when tapped, and the switch (the row's child) at the right.
Item {
    id: root
    property string label: ""
    default property alias switchView: switchHolder.data
    signal tapped()

    implicitHeight: 36

    Text {
        id: text
        anchors.left: parent.left
        anchors.right: switchHolder.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        elide: Text.ElideRight
        maximumLineCount: 1
        color: "#E5E9EF"
        font.pixelSize: 13
        textFormat: Text.PlainText
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: root.tapped()
        }
    }
    Item {
        id: switchHolder
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
