import QtQuick
import Tavik.Views

// What a signed-out viewer sees where an account's content would be: an
// icon, the message and "立即登录".
Item {
    id: prompt
    property string message
    property int iconSize: 54
    signal login()

    implicitHeight: 300

    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: 0
        IconGlyph {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: Icons.person
            size: prompt.iconSize
            color: Theme.textDim
        }
        Item { width: 1; height: 12 }
        Text {
            objectName: "login-prompt-message"
            width: parent.width
            text: prompt.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        Item { width: 1; height: 18 }
        ActionButton {
            objectName: "login-prompt-button"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "立即登录"
            icon: Icons.login
            onTapped: prompt.login()
        }
    }
}
