import QtQuick
import Tavik.Danmaku
import Tavik.Watch

// A labelled preset slider: the label, the track over the presets and the
// value text. The preset nearest to `value` is the selected one; a pick
// hands its preset on.
Item {
    id: slider
    property string label: ""
    property string valueText: ""
    property real value: 0
    property var presets: []
    signal changed(real value)

    implicitHeight: 30

    Text {
        id: caption
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 56
        text: slider.label
        color: "#DDFFFFFF"
        font.pixelSize: 12
        textFormat: Text.PlainText
    }
    DanmakuPresetTrack {
        objectName: slider.objectName + "-track"
        anchors.left: caption.right
        anchors.right: shown.left
        anchors.leftMargin: 8
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        count: slider.presets.length
        selectedIndex: DanmakuBarRules.nearestPresetIndex(slider.value, slider.presets)
        onPicked: index => slider.changed(slider.presets[index])
    }
    Text {
        id: shown
        objectName: slider.objectName + "-value"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        horizontalAlignment: Text.AlignRight
        text: slider.valueText
        color: "white"
        font.pixelSize: 12
        textFormat: Text.PlainText
    }
}
