import QtQuick
import Tavik.Catalog
import Tavik.Views

// "选集播放": the title's play lines (shown only; the chips always belong to
// the first line) and the first line's episodes.
Column {
    id: chooser
    property SearchResultDetailState detail

    spacing: 14

    Item {
        width: chooser.width
        height: 30
        Text {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "选集播放"
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Repeater {
                model: chooser.detail ? chooser.detail.lineLabels : []
                delegate: SearchLineTab {
                    required property string modelData
                    required property int index
                    label: modelData
                    selected: index === 0
                }
            }
        }
    }
    Flow {
        objectName: "episode-chips"
        width: chooser.width
        spacing: 10
        Repeater {
            model: chooser.detail ? chooser.detail.chips : []
            // Delegates see this file's ids; the 6.4 lint cannot tell.
            // qmllint disable unqualified
            delegate: SearchEpisodeChip {
                required property var modelData
                required property int index
                objectName: "episode-chip-" + index
                label: modelData.label
                showVipBadge: modelData.vip
                onTapped: chooser.detail.openEpisode(index)
            }
            // qmllint enable unqualified
        }
    }
}
