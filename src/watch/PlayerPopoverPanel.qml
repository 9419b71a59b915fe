import QtQuick

// The frame of every control-bar panel: a dark, nearly opaque box with a
// faint light border, rounded and clipped, with a soft shadow below.
Item {
    id: root
    property real panelWidth: 144
    property real leftPadding: 0
    property real topPadding: 4
    property real rightPadding: 0
    property real bottomPadding: 4
    property real radius: 8
    default property alias content: body.data

    implicitWidth: panelWidth
    implicitHeight: body.childrenRect.height + topPadding + bottomPadding

    Rectangle {
        id: shadow
        anchors.fill: box
        anchors.topMargin: 4
        anchors.bottomMargin: -4
        radius: root.radius
        color: "#66000000"
    }
    Rectangle {
        id: box
        anchors.fill: parent
        radius: root.radius
        color: "#F2202226"
        border.color: "#1FFFFFFF"
        border.width: 1
        clip: true
        Item {
            id: body
            x: root.leftPadding
            y: root.topPadding
            width: root.width - root.leftPadding - root.rightPadding
            height: childrenRect.height
        }
    }
}
