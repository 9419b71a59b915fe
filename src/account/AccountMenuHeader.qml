import QtQuick
import Tavik.Account
import Tavik.Shell
import Tavik.Views

// The viewer's name, gold with the VIP mark while a grant is active.
// Centred: the row shrinks to its content and is centred; otherwise it fills
// the width from the left.
Item {
    id: header
    property userSession session
    property bool centred: false
    readonly property bool isVip: AccountViews.isVip(session)

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        x: header.centred ? Math.max(0, (header.width - width) / 2) : 0
        width: Math.min(implicitWidth, header.width)
        spacing: 5
        Text {
            objectName: "account-header-name"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, header.width - (mark.visible ? mark.width + 5 : 0))
            text: AccountViews.displayName(header.session)
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: header.isVip ? Theme.vipGold : Theme.text
            font.family: Theme.fontFamily
            font.pointSize: 16
            font.weight: Font.DemiBold
        }
        IconGlyph {
            id: mark
            objectName: "account-header-vip-mark"
            anchors.verticalCenter: parent.verticalCenter
            visible: header.isVip
            glyph: AccountIcons.vip
            size: 22
            color: Theme.vipGold
        }
    }
}
