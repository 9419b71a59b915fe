import QtQuick
import Tavik.Catalog
import Tavik.Views

// A search hit's large card: the poster, the title's texts, "立即播放" and
// "收藏", and the episode chooser when it has play lines. Shows the list item
// until the title's full detail has loaded.
Rectangle {
    id: card
    property videoView item
    readonly property SearchResultDetailState detail: detailState

    objectName: "search-detail-" + card.item.id
    implicitHeight: column.implicitHeight + 40
    radius: 10
    color: "#0DF1F1F1"

    SearchResultDetailState {
        id: detailState
        item: card.item
    }
    Column {
        id: column
        x: 20
        y: 20
        width: card.width - 40
        spacing: 16

        Row {
            width: parent.width
            spacing: 20
            PosterImage {
                width: 154
                height: 216
                video: detailState.video
                showRemark: false
            }
            Column {
                width: parent.width - 154 - 20
                spacing: 6
                Text {
                    objectName: "search-detail-title"
                    width: parent.width
                    text: detailState.video.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 22
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "search-detail-subtitle"
                    width: parent.width
                    text: detailState.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
                DetailInfoRow {
                    width: parent.width
                    label: "导  演："
                    value: detailState.director
                }
                DetailInfoRow {
                    width: parent.width
                    label: "主  演："
                    value: detailState.actors
                }
                DetailInfoRow {
                    width: parent.width
                    label: "简  介："
                    value: detailState.summary
                    maxLines: 2
                }
                Item { width: 1; height: 14 }
                Row {
                    spacing: 15
                    ActionButton {
                        objectName: "search-detail-play"
                        width: 118
                        label: "立即播放"
                        icon: Icons.playArrow
                        onTapped: detailState.play()
                    }
                    DetailFavoriteButton {}
                }
            }
        }
        Rectangle {
            visible: detailState.lineLabels.length > 0
            width: parent.width
            height: 1
            color: Theme.hairline
        }
        SearchEpisodeChooser {
            objectName: "search-episode-chooser"
            visible: detailState.lineLabels.length > 0
            width: parent.width
            detail: detailState
        }
    }
}
