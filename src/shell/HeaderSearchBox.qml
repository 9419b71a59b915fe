import QtQuick
import QtQuick.Controls
import Tavik.Views

// The header's search box: the magnifier, the text, and while the shell has
// a search text the clear button. It follows the shell's search text when
// that changes elsewhere (a page switch empties it).
TextField {
    id: field
    objectName: "home-search-input"
    property string shellText
    signal textTyped(string text)
    signal submitted(string text)
    signal cleared()

    placeholderText: "搜索影片、番剧、演员"
    placeholderTextColor: Theme.textDim
    color: Theme.text
    selectionColor: Theme.accent
    selectedTextColor: "#FFFFFF"
    font.family: Theme.fontFamily
    font.pixelSize: 14
    leftPadding: 38
    rightPadding: clearButton.visible ? 36 : 14
    verticalAlignment: TextInput.AlignVCenter
    inputMethodHints: Qt.ImhNoPredictiveText
    EnterKey.type: Qt.EnterKeySearch

    background: Rectangle {
        radius: 18
        color: "#1AF1F1F1"
        border.width: 1
        border.color: field.activeFocus ? Theme.accent : "#00000000"
    }

    IconGlyph {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        glyph: Icons.search
        size: 20
        color: Theme.iconIdle
    }
    HoverIconButton {
        id: clearButton
        objectName: "home-search-clear"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: field.shellText.length > 0
        icon: Icons.clear
        label: "清空"
        ToolTip.visible: hovered
        ToolTip.text: "清空"
        ToolTip.delay: 500
        onTapped: {
            field.text = ""
            field.cleared()
            field.focus = false
        }
    }

    // A press anywhere outside the box, on the header, the rail or the page,
    // takes the keyboard from it; the press itself goes where it lands.
    UnfocusOnOutsidePress {
        item: field
    }

    onTextEdited: field.textTyped(field.text)
    onAccepted: field.submitted(field.text)
    onShellTextChanged: {
        if (field.text !== field.shellText) {
            field.text = field.shellText
            field.cursorPosition = field.length
        }
    }
    Component.onCompleted: field.text = field.shellText
}
