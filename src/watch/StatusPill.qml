import QtQuick
import Tavik.Views

// A dark rounded box with one status text, wrapped and ellipsised, and an
// optional action button after it.
Rectangle {
    id: pill
    property string text: ""
    property color accent: Theme.accent
    property string actionLabel: ""
    signal action()

    // The text and its button are placed by anchors, not by a positioner:
    // a positioner places them only at the next polish, so between the
    // text's arrival and that polish "续播" would still lie where the empty
    // text left it, and a press there would fall on the pill beside it.
    readonly property bool hasAction: actionLabel !== ""
    readonly property int gap: 10
    readonly property int actionSpace: hasAction ? gap + button.width : 0

    radius: 8
    color: "#B3000000"
    width: Math.min(540, 24 + label.width + actionSpace)
    height: Math.max(label.height, hasAction ? button.height : 0) + 16

    // The pill covers the video: a press on it, beside "续播" too, is not a
    // press on the video.
    PressShield {}
    Text {
        id: label
        x: 12
        width: Math.min(implicitWidth, 540 - 24 - pill.actionSpace)
        anchors.verticalCenter: parent.verticalCenter
        text: pill.text
        color: "white"
        font.pixelSize: 13
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    PillActionButton {
        id: button
        objectName: pill.objectName + "-action"
        anchors.left: label.right
        anchors.leftMargin: pill.gap
        anchors.verticalCenter: parent.verticalCenter
        visible: pill.hasAction
        label: pill.actionLabel
        onActivated: pill.action()
    }
}
