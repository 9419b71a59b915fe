import QtQuick
import Tavik.Watch

// The strip of controls along the bottom of the player.
Item {
    id: bar
    objectName: "player-control-bar"
    required property PlayerSession session
    readonly property PlayerUiNotifiers ui: session.notifiers

    height: 180

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0218; color: "#00000000" }
            GradientStop { position: 1.0; color: "#FF000000" }
        }
    }
    Row {
        x: 12
        y: parent.height - 4 - height
        height: 36
        spacing: 0

        Item {
            objectName: "player-play-pause"
            width: 36
            height: 36
            PlayerSvgIcon {
                anchors.centerIn: parent
                name: bar.ui.flags.playing ? "pause" : "play"
                size: 24
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: bar.session.togglePlayPause() }
        }
        Item {
            objectName: "player-next-part"
            width: 36
            height: 36
            opacity: bar.session.hasNext ? 1 : 0.4
            PlayerSvgIcon {
                anchors.centerIn: parent
                name: "next"
                size: 24
            }
            HoverHandler { cursorShape: bar.session.hasNext ? Qt.PointingHandCursor : Qt.ArrowCursor }
            TapHandler {
                enabled: bar.session.hasNext
                onTapped: bar.session.requestNextEpisode()
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 8
            text: bar.session.formatPlaybackTime(bar.ui.position.positionSeconds) + " / "
                  + bar.session.formatPlaybackTime(bar.ui.position.durationSeconds)
            color: "white"
            font.pixelSize: 13
            textFormat: Text.PlainText
        }
    }
}
