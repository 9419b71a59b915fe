import QtQuick
import Tavik.Shell

// An announcement's HTML on a white card, scrolling without a scroll bar.
Rectangle {
    id: body
    property string html
    property real maximumHeight: 520

    implicitHeight: Math.min(maximumHeight, view.implicitHeight + 28)
    radius: 4
    color: "#FFFFFF"
    clip: true

    Flickable {
        anchors.fill: parent
        anchors.margins: 14
        contentWidth: width
        contentHeight: view.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        AnnouncementHtmlView {
            id: view
            objectName: "announcement-html"
            width: parent.width
            height: implicitHeight
            html: body.html
        }
    }
}
