import QtQuick
import Tavik.Watch

// The page that plays one title, pushed above the main shell.
Rectangle {
    id: page
    objectName: "watch-page"
    required property WatchPageState pageState
    readonly property WatchPageController controller: pageState.controller

    color: "#212426"

    WatchPageLayout {
        anchors.fill: parent
        controller: page.controller
        covered: page.pageState.covered
        onBack: page.pageState.close()
    }
}
