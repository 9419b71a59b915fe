import QtQuick
import Tavik.Watch

// The watch page's 64 px title bar: back, the title, a drag area, and the
// four window buttons in a box that widens over the side panel while it
// shows, so the buttons stay above the panel.
Item {
    id: bar
    objectName: "watch-title-bar"
    required property WatchPageController controller
    property string videoName: ""
    property string part: ""
    property bool panelShown: false
    signal back()

    height: 64

    WatchWindowActions {
        id: windowActions
        controller: bar.controller
    }

    Row {
        id: left
        anchors.left: parent.left
        anchors.right: buttons.left
        height: parent.height

        Item {
            width: back.width + 24
            height: parent.height
            WatchBackButton {
                id: back
                objectName: "watch-back"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                onTapped: bar.back()
            }
        }
        WatchDragArea {
            objectName: "watch-title-drag"
            width: Math.max(0, left.width - back.width - 24 - 129)
            height: parent.height
            windowActions: windowActions
            Text {
                objectName: "watch-title"
                anchors.fill: parent
                anchors.leftMargin: 8
                verticalAlignment: Text.AlignVCenter
                text: bar.part.trim() !== "" ? bar.videoName + " - " + bar.part : bar.videoName
                color: "white"
                font.pixelSize: 16
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
        }
        WatchDragArea {
            objectName: "watch-drag-area"
            width: 129
            height: 64
            windowActions: windowActions
        }
    }
    Item {
        id: buttons
        anchors.right: parent.right
        height: parent.height
        width: bar.panelShown ? 336 : 150
        Behavior on width {
            NumberAnimation { duration: WatchEasing.panelDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: WatchEasing.panelCurve }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            PinOnTopButton {
                objectName: "watch-pin-on-top"
                controller: bar.controller
            }
            TitleBarIconButton {
                objectName: "watch-minimize"
                glyph: PlayerGlyphs.minimize
                label: "最小化"
                onTapped: windowActions.minimize()
            }
            MaximizeButton {
                objectName: "watch-maximize"
                controller: bar.controller
            }
            TitleBarIconButton {
                objectName: "watch-close"
                glyph: PlayerGlyphs.close
                label: "关闭"
                onTapped: bar.back()
            }
        }
    }
}
