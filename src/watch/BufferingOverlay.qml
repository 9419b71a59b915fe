import QtQuick
import QtQuick.Controls.Basic
import Tavik.Watch

// The centre box while the player buffers ("正在缓冲") or has finished
// ("播放完成"); buffering wins when both hold.
Rectangle {
    id: overlay
    objectName: "player-buffering-overlay"
    property bool buffering: false
    property bool completed: false

    radius: 10
    color: "#A6000000"
    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 20

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8

        Item {
            width: 26
            height: 26
            anchors.verticalCenter: parent.verticalCenter
            visible: overlay.buffering

            LottieIcon {
                id: loading
                anchors.fill: parent
                animation: "loading"
                size: 26
                visible: !failed
                // The fallback is the progress ring below, not an icon.
                fallbackIcon: ""
                onLoadedChanged: if (loaded) play()
                Timer {
                    interval: 1000
                    repeat: true
                    running: overlay.buffering && overlay.visible && loading.loaded
                    onTriggered: loading.play()
                }
            }
            BusyIndicator {
                anchors.fill: parent
                visible: loading.failed
                running: visible
                padding: 0
            }
        }
        PlayerSvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: !overlay.buffering
            name: "done"
            size: 20
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: overlay.buffering ? "正在缓冲" : "播放完成"
            color: "white"
            font.pixelSize: 14
            textFormat: Text.PlainText
        }
    }
}
