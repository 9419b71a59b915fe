import QtQuick
import Tavik.Views
import Tavik.Watch

// The title's introduction over the whole side panel: poster, name, remark,
// year and area, then director, actors and summary ("未知" when blank).
Rectangle {
    id: overlay
    objectName: "video-intro-overlay"
    property videoInfo video
    signal closed()

    color: Theme.surface

    // Taps and wheel turns stay on the overlay.
    MouseArea {
        anchors.fill: parent
        onWheel: wheel => wheel.accepted = true
    }
    Item {
        id: header
        width: parent.width
        height: 48
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "简介"
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "video-intro-close"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: SidePanelStyle.close
            font.family: IconFonts.material
            font.pixelSize: 20
            color: closeHover.hovered ? Theme.text : Theme.textMuted
            HoverHandler {
                id: closeHover
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                onTapped: overlay.closed()
            }
        }
    }
    Rectangle {
        id: divider
        anchors.top: header.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }
    Flickable {
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        contentWidth: width
        contentHeight: body.height + 40
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12

            ViewSlot {
                objectName: "video-intro-poster"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 126
                height: 170
                sourceComponent: WatchPanelViewKit.poster
                args: ({ video: overlay.video })
            }
            Text {
                objectName: "video-intro-name"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: overlay.video.name
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.text
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: SidePanelViews.introMeta(overlay.video)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textMuted
                font.pixelSize: 12
            }
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.hairline
            }
            IntroLine {
                objectName: "video-intro-director"
                width: parent.width
                heading: "导  演："
                value: SidePanelViews.orUnknown(overlay.video.director)
            }
            IntroLine {
                objectName: "video-intro-actors"
                width: parent.width
                heading: "主  演："
                value: SidePanelViews.orUnknown(overlay.video.actor)
            }
            IntroLine {
                objectName: "video-intro-summary"
                width: parent.width
                heading: "简  介："
                value: SidePanelViews.orUnknown(overlay.video.summary)
            }
        }
    }
}
