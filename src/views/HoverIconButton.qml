import QtQuick
import Tavik.Views

// A 30 px square icon button whose icon brightens under the pointer. The
// label is carried for accessibility but not shown. Without `tappable` the
// tap goes to whatever encloses the button (a pop-up anchor, for example).
Item {
    id: button
    // A glyph of the icon font, or a picture.
    property string icon
    property url iconSource
    property string label
    property bool tappable: true
    readonly property alias hovered: hover.hovered
    signal tapped()

    implicitWidth: 30
    implicitHeight: 30
    Accessible.name: label
    Accessible.role: Accessible.Button

    IconGlyph {
        anchors.centerIn: parent
        visible: button.icon.length > 0
        glyph: button.icon
        size: 22
        color: hover.hovered ? Theme.text : Theme.iconIdle
    }
    Image {
        anchors.centerIn: parent
        visible: button.icon.length === 0
        width: 22
        height: 22
        sourceSize.width: 44
        sourceSize.height: 44
        source: button.iconSource
        fillMode: Image.PreserveAspectFit
        opacity: hover.hovered ? 1.0 : 0.75
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        enabled: button.tappable
        onTapped: button.tapped()
    }
}
