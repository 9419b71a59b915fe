import QtQuick
import Tavik.Catalog
import Tavik.Views

// "全部", then the main column (two detail cards and the related works) and
// the hot list: side by side from 1050 px of width, else stacked.
Column {
    id: layout
    objectName: "search-results"
    property SearchPageState search
    readonly property bool sideBySide: layout.width >= 1050
    readonly property real mainWidth: layout.sideBySide ? 720 : layout.width

    SearchTabHeader {
        width: layout.width
    }
    Item {
        width: layout.width
        height: layout.sideBySide ? Math.max(main.height, hotList.height)
                                  : main.height + (hotList.visible ? 30 + hotList.height : 0)

        Column {
            id: main
            objectName: "search-main-column"
            width: layout.mainWidth
            spacing: 0
            Repeater {
                model: layout.search ? layout.search.details : []
                // Delegates see this file's ids; the 6.4 lint cannot tell.
                // qmllint disable unqualified
                delegate: Item {
                    id: slot
                    required property videoView modelData
                    width: main.width
                    height: detailCard.implicitHeight + 20
                    SearchResultDetailCard {
                        id: detailCard
                        width: parent.width
                        height: implicitHeight
                        item: slot.modelData
                    }
                }
                // qmllint enable unqualified
            }
            RelatedWorksGrid {
                width: main.width
                height: implicitHeight
                videos: layout.search ? layout.search.related : []
            }
        }
        HotSearchList {
            id: hotList
            x: layout.sideBySide ? layout.mainWidth + 30 : 0
            y: layout.sideBySide ? 0 : main.height + 30
            width: layout.sideBySide ? 300 : layout.width
            videos: layout.search ? layout.search.hot : []
            titles: layout.search ? layout.search.hotTitles : []
        }
    }
}
