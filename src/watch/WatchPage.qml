import QtQuick
import Tavik.Watch

// The page that plays one title, pushed above the main shell (which the
// navigator hides beneath it). Its background is the window's own clear
// colour, so the page fills nothing itself: the video repaints the window
// many times a second and every full-window fill is paid each time.
Rectangle {
    id: page
    objectName: "watch-page"
    required property WatchPageState pageState
    readonly property WatchPageController controller: pageState.controller

    color: "transparent"

    WatchPageLayout {
        anchors.fill: parent
        controller: page.controller
        covered: page.pageState.covered
        onBack: page.pageState.close()
        onFeedback: page.pageState.actions.openFeedbackDialog()
        onFavorite: page.pageState.actions.toggleFavorite()
        onRetry: page.pageState.retry()
    }
    FavoriteMessageBar {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        text: page.pageState.actions.favoriteMessage
    }
}
