import QtQuick
import Tavik.Catalog
import Tavik.Views

// "热门搜索🔥": the ten most watched titles; nothing when the list is empty.
Column {
    id: list
    objectName: "hot-search-list"
    property var videos: []
    property var titles: []

    visible: list.videos.length > 0
    spacing: 4

    Text {
        height: 36
        verticalAlignment: Text.AlignVCenter
        text: "热门搜索🔥"
        textFormat: Text.PlainText
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 18
        font.weight: Font.DemiBold
    }
    Repeater {
        model: list.videos
        // Delegates see this file's ids; the 6.4 lint cannot tell.
        // qmllint disable unqualified
        delegate: HotSearchRow {
            required property videoView modelData
            required property int index
            objectName: "hot-search-row-" + index
            width: list.width
            rank: index
            title: list.titles[index] ?? modelData.name
            onTapped: WatchNavigation.open(modelData)
        }
        // qmllint enable unqualified
    }
}
