import QtQuick
import Tavik.Watch

// The page that plays one title, pushed above the main shell.
Rectangle {
    id: page
    objectName: "watch-page"
    required property WatchPageState pageState
    readonly property WatchPageController controller: pageState.controller

    color: "#212426"

    Item {
        id: titleBar
        objectName: "watch-title-bar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64

        Text {
            id: back
            objectName: "watch-back"
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: "‹ 返回"
            color: backHover.hovered ? "white" : "#CCFFFFFF"
            font.pixelSize: 15
            textFormat: Text.PlainText
            HoverHandler {
                id: backHover
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                onTapped: page.pageState.close()
            }
        }
        Text {
            objectName: "watch-title"
            anchors.left: back.right
            anchors.leftMargin: 20
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: page.controller.target.video.name + (page.controller.target.part !== "" ? "  " + page.controller.target.part : "")
            color: "white"
            font.pixelSize: 16
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }

    // The player, made again for another title.
    Loader {
        id: player
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 52
        readonly property string key: page.controller.playerKey

        function rebuild() {
            source = ""
            setSource(Qt.resolvedUrl("PlayerView.qml"), {"controller": page.controller})
        }
        onKeyChanged: rebuild()
        Component.onCompleted: rebuild()
        onLoaded: item.covered = Qt.binding(() => page.pageState.covered)
    }
}
