import QtQuick
import Tavik.Shell

// An announcement's HTML on a white card, scrolling without a scroll bar.
// The text view lies over the flickable's viewport and paints the part
// scrolled to: a body far longer than the card costs no larger texture.
Rectangle {
    id: body
    property string html
    property real maximumHeight: 520

    implicitHeight: Math.min(maximumHeight, view.implicitHeight + 28)
    radius: 4
    color: "#FFFFFF"
    clip: true

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: 14
        contentWidth: width
        contentHeight: view.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
    }
    // Takes no input: presses and the wheel reach the flickable under it.
    AnnouncementHtmlView {
        id: view
        objectName: "announcement-html"
        x: flick.x
        y: flick.y
        width: flick.width
        height: flick.height
        scrollY: flick.contentY
        html: body.html
    }
}
