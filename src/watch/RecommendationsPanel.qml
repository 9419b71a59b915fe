pragma ComponentBehavior: Bound

import QtQuick
import Tavik.Views
import Tavik.Watch

// The "为你推荐" tab: up to ten popular titles in two columns of posters;
// a tap opens that title's watch page above this one.
Item {
    id: panel
    objectName: "recommendations-panel"
    property string videoId: ""
    readonly property RecommendationsController controller: recommendations

    RecommendationsController {
        id: recommendations
        videoId: panel.videoId
    }

    BusyIndicatorRing {
        objectName: "recommendations-loading"
        anchors.centerIn: parent
        visible: recommendations.state.loading
        size: 28
    }
    ViewSlot {
        objectName: "recommendations-error"
        anchors.fill: parent
        active: !recommendations.state.loading && recommendations.state.hasError
        sourceComponent: WatchPanelViewKit.errorRetry
        args: ({ title: "推荐加载失败", helpText: recommendations.state.errorHelp })
        onActivated: recommendations.retry()
    }
    Text {
        objectName: "recommendations-empty"
        anchors.centerIn: parent
        visible: !recommendations.state.loading && !recommendations.state.hasError && recommendations.state.count === 0
        text: "暂无推荐"
        textFormat: Text.PlainText
        color: Theme.textMuted
        font.pixelSize: 13
    }
    GridView {
        id: grid
        objectName: "recommendations-grid"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 12
        visible: !recommendations.state.loading && !recommendations.state.hasError && count > 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        cellWidth: width / 2
        cellHeight: 218
        model: recommendations.state.loading ? [] : recommendations.state.items
        delegate: Item {
            id: cell
            required property videoInfo modelData
            required property int index
            width: grid.cellWidth
            height: grid.cellHeight
            RecommendationTile {
                objectName: "recommendation-tile-" + cell.index
                anchors.horizontalCenter: parent.horizontalCenter
                video: cell.modelData
                onTapped: recommendations.open(cell.index)
            }
        }
    }
}
