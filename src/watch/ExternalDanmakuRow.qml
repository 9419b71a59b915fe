import QtQuick
import Tavik.Views
import Tavik.Watch

// The outside comments in the settings panel: what they are doing (with a
// spinner while busy), a detail, and the buttons to manage the match or
// switch them off; with them off, one button that opens the dialog.
Column {
    id: row
    property bool externalOn: true
    property bool busy: false
    property string label: ""
    property string detail: ""
    signal manage()
    signal switchOff()

    spacing: 6

    Row {
        width: parent.width
        spacing: 6
        PlayerSvgIcon {
            objectName: "danmaku-external-spinner"
            visible: row.busy
            anchors.verticalCenter: parent.verticalCenter
            name: "loading"
            size: 12
            color: Theme.accent
            RotationAnimation on rotation {
                running: row.busy && row.visible
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
            }
        }
        Text {
            objectName: "danmaku-external-label"
            width: parent.width - (row.busy ? 18 : 0)
            text: row.label
            color: row.externalOn ? "white" : "#80FFFFFF"
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
    Text {
        objectName: "danmaku-external-detail"
        width: parent.width
        text: row.detail
        color: "#80FFFFFF"
        font.pixelSize: 11
        wrapMode: Text.Wrap
        maximumLineCount: 4
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    Row {
        spacing: 8
        ExternalDanmakuActionButton {
            objectName: "danmaku-external-manage"
            visible: row.externalOn
            label: "管理匹配"
            onTapped: row.manage()
        }
        ExternalDanmakuActionButton {
            objectName: "danmaku-external-off"
            visible: row.externalOn
            label: "关闭外部弹幕"
            onTapped: row.switchOff()
        }
        ExternalDanmakuActionButton {
            objectName: "danmaku-external-open"
            visible: !row.externalOn
            label: "打开设置"
            onTapped: row.manage()
        }
    }
}
