import QtQuick
import Tavik.Account
import Tavik.Views

// One input of the login dialog: a faint box with a leading icon, the text
// (kept in `input`, so it survives the field) and a trailing part: the given
// view, an eye that shows or hides an obscured text, or an empty space.
Rectangle {
    id: field
    property LoginTextInput input
    property string hint
    property string icon
    property bool obscure: false
    property bool digitsOnly: false
    // Whether the text is hidden just now; the eye flips it.
    property bool obscured: obscure
    readonly property alias editor: editor
    default property alias trailing: trailingSlot.data
    signal submitted()

    implicitHeight: 48
    radius: 10
    color: "#0DF1F1F1"
    border.width: 1
    border.color: editor.activeFocus ? Theme.accent : Theme.hairline
    opacity: enabled ? 1.0 : 0.6

    TapHandler {
        onTapped: editor.forceActiveFocus()
    }

    IconGlyph {
        id: leading
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        glyph: field.icon
        size: 20
        color: editor.activeFocus ? Theme.text : Theme.textDim
    }

    TextInput {
        id: editor
        objectName: field.objectName.length > 0 ? field.objectName + "-editor" : ""
        anchors.left: leading.right
        anchors.leftMargin: 10
        anchors.right: trailingArea.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: field.input ? field.input.text : ""
        onTextEdited: if (field.input) field.input.text = editor.text
        enabled: field.enabled
        clip: true
        color: Theme.text
        selectionColor: Theme.accent
        selectedTextColor: "#FFFFFF"
        font.family: Theme.fontFamily
        font.pixelSize: 15
        echoMode: field.obscured ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        inputMethodHints: field.digitsOnly ? Qt.ImhDigitsOnly : Qt.ImhNone
        validator: field.digitsOnly ? digits : null
        cursorDelegate: Rectangle {
            width: 1.5
            color: Theme.accent
            visible: parent ? parent.activeFocus : false
        }
        onAccepted: field.submitted()

        RegularExpressionValidator {
            id: digits
            regularExpression: /[0-9]*/
        }
        Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: editor.text.length === 0
            text: field.hint
            textFormat: Text.PlainText
            color: Theme.textDim
            font: editor.font
            elide: Text.ElideRight
        }
    }

    Item {
        id: trailingArea
        anchors.right: parent.right
        anchors.rightMargin: trailingSlot.children.length > 0 ? 6 : 4
        anchors.verticalCenter: parent.verticalCenter
        width: trailingSlot.children.length > 0 ? trailingSlot.childrenRect.width : 30
        height: parent.height

        Item {
            id: trailingSlot
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
        IconGlyph {
            objectName: field.objectName.length > 0 ? field.objectName + "-eye" : ""
            anchors.centerIn: parent
            visible: trailingSlot.children.length === 0 && field.obscure
            glyph: field.obscured ? AccountIcons.eyeOff : AccountIcons.eye
            size: 18
            color: Theme.textDim

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                onTapped: field.obscured = !field.obscured
            }
        }
    }
}
