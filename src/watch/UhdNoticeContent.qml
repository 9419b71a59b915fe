import QtQuick
import Tavik.Views
import Tavik.Watch

// What the 4K notice says, and its button, which lets the viewer go on
// only once the ten-second countdown is over.
Item {
    id: content
    objectName: "uhd-notice-content"
    signal confirmed()

    implicitHeight: column.implicitHeight

    UhdNoticeState {
        id: noticeState
        onConfirmed: content.confirmed()
    }

    Column {
        id: column
        width: parent.width
        spacing: 24

        Text {
            objectName: "uhd-notice-text"
            width: parent.width
            text: "检测到您当前暂未获取VIP。考虑到近期上游岚渡APP出现异常，导致大家可能无法正常观看广告获取钻石，我们决定暂时为您免费开放4K画质体验。"
                  + "\n\n但请务必悉知：这不是永久福利，未来上游修复后必然会恢复广告模式。"
                  + "\n\n借此机会我们想把理讲清楚：我们软件的运营本身就存在大量的服务器与维护成本，并非用爱发电。在承受巨大开销的情况下，我们依然为大家提供了完全免费的1080P画质。至于消耗更大的4K画质，要求大家看个广告来分担一下我们的生存成本，本就是合情合理、天经地义的事。"
                  + "\n\n所以也请提前想清楚：等广告模式恢复的那一天，如果有人因此对我们恶语相向、肆意辱骂，我们不会再为这样的言论做任何让步，也保留停止为其提供服务的权利。"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.text
            lineHeight: 1.3
            font.pixelSize: 14
        }

        Rectangle {
            id: button
            objectName: "uhd-notice-confirm"
            readonly property bool ready: noticeState.ready
            anchors.horizontalCenter: parent.horizontalCenter
            width: 220
            height: 44
            radius: 22
            color: ready ? (hover.hovered ? "#FF6F75" : Theme.accent) : Theme.disabledFill
            Behavior on color {
                ColorAnimation {
                    duration: 160
                }
            }

            Row {
                anchors.centerIn: parent
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    // "timer" while counting, "play_circle_filled" when ready.
                    text: button.ready ? "\ue038" : "\ue425"
                    textFormat: Text.PlainText
                    color: button.ready ? "white" : Theme.textDim
                    font.family: Theme.iconFontFamily
                    font.pixelSize: 20
                }
                Text {
                    objectName: "uhd-notice-confirm-label"
                    anchors.verticalCenter: parent.verticalCenter
                    text: button.ready ? "确定观看" : noticeState.secondsLeft + " 秒后可继续观看"
                    textFormat: Text.PlainText
                    color: button.ready ? "white" : Theme.textDim
                    font.pixelSize: 15
                    font.bold: button.ready
                }
            }
            HoverHandler {
                id: hover
                cursorShape: button.ready ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
            TapHandler {
                onTapped: noticeState.confirm()
            }
        }
    }
}
