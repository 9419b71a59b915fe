import QtQuick
import QtQuick.Controls.Basic
import Tavik.Shell
import Tavik.Views

// A drop-down of keyed options: the face shows the label of the current
// value (the value itself when no option has it); the menu below marks the
// current value in the accent colour. Choosing asks for that key.
Rectangle {
    id: dropdown
    // [{key, label}, ...]
    property var options: []
    property string value
    signal chosen(string key)

    function labelOf(key) {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].key === key)
                return options[i].label;
        }
        return key;
    }

    implicitWidth: 150
    implicitHeight: 34
    width: implicitWidth
    height: implicitHeight
    radius: 6
    color: Theme.background
    border.width: 1
    border.color: menu.opened ? Theme.accent : Theme.divider

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: chevron.left
        anchors.verticalCenter: parent.verticalCenter
        text: dropdown.labelOf(dropdown.value)
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
    IconGlyph {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\ue5cf"
        size: 18
        color: Theme.iconIdle
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: menu.opened ? menu.close() : menu.open()
    }

    Popup {
        id: menu
        objectName: dropdown.objectName + "-menu"
        y: dropdown.height + 4
        width: dropdown.width
        padding: 4
        background: Rectangle {
            radius: 6
            color: Theme.surfaceRaised
            border.color: Theme.hairline
        }
        contentItem: Column {
            Repeater {
                model: dropdown.options
                // Delegates see this file's ids; the 6.4 lint cannot tell.
                // qmllint disable unqualified
                delegate: DropdownOption {
                    required property var modelData
                    objectName: dropdown.objectName + "-option-" + modelData.key
                    width: menu.availableWidth
                    label: modelData.label
                    current: modelData.key === dropdown.value
                    onChosen: {
                        menu.close();
                        dropdown.chosen(modelData.key);
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
}
