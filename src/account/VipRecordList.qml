import QtQuick
import QtQuick.Controls
import Tavik.Account

// The gold header row and one row per record below it, every second one
// striped.
Item {
    id: list
    property var records: []

    VipRecordRow {
        id: header
        objectName: "vip-record-header"
        y: 40
        width: parent.width
        header: true
        first: "开通内容"
        second: "有效期限"
        third: "购买时间"
    }
    ListView {
        objectName: "vip-record-list"
        y: header.y + header.height
        width: parent.width
        height: parent.height - y
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: list.records
        ScrollBar.vertical: ScrollBar {}
        delegate: VipRecordRow {
            required property var modelData
            required property int index
            objectName: "vip-record-" + index
            width: ListView.view.width
            first: modelData.channelName
            second: modelData.durationText
            third: modelData.purchasedAt
            striped: index % 2 === 1
        }
    }
}
