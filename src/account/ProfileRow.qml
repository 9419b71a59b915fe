import QtQuick
import Tavik.Account
import Tavik.Shell
import Tavik.Views

// One profile row: the label, the value (or the avatar) and, on the right,
// the hint of a field only the phone app can change. Not clickable.
Item {
    id: row
    property string label
    property string value
    property string hint
    property bool showsAvatar: false
    property userSession session

    height: 80

    Text {
        id: labelText
        width: 145
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textFormat: Text.PlainText
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }
    UserAvatar {
        x: labelText.width
        anchors.verticalCenter: parent.verticalCenter
        visible: row.showsAvatar
        size: 60
        letterSize: 22
        session: row.session
    }
    Text {
        objectName: "profile-value"
        x: labelText.width
        width: parent.width - x - (hintText.visible ? 230 : 0)
        anchors.verticalCenter: parent.verticalCenter
        visible: !row.showsAvatar
        text: row.value.length > 0 ? row.value : "-"
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }
    Text {
        id: hintText
        objectName: "profile-hint"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 230
        visible: row.hint.length > 0
        horizontalAlignment: Text.AlignRight
        text: row.hint
        textFormat: Text.PlainText
        color: Theme.accent
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }
}
