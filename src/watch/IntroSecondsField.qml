pragma ComponentBehavior: Bound

import QtQuick
import Tavik.Views
import Tavik.Watch

// The intro length as a number field. It keeps its own text while it has
// the keyboard and reports only when committed: on losing the keyboard, on
// Enter, and on a tap elsewhere in the panel (which takes the keyboard
// away). Typing "120" never reports 1 or 12 on the way, so nothing is saved
// or skipped at a length the viewer is still typing; a commit reports when
// the length differs, or when typing changed it on the way (so "0" typed
// over 90 still turns skipping on). Without the keyboard it shows the
// seconds it is given.
TextInput {
    id: field
    objectName: "intro-skip-seconds"
    property int seconds: 90
    // Typing changed the length since the field took the keyboard.
    property bool edited: false
    // The committed value differs from `seconds`, or typing changed it.
    signal committed(int value)
    // The field gave the keyboard up; the player's shortcuts may take it.
    signal released()

    function commit() {
        const value = SettingsPanelRules.committedSeconds(field.text)
        if (field.text !== String(value)) {
            field.text = String(value)
            field.cursorPosition = field.text.length
        }
        const report = value !== field.seconds || field.edited
        field.edited = false
        if (report)
            field.committed(value)
    }
    function release() {
        if (field.activeFocus)
            field.focus = false
    }

    width: 48
    leftPadding: 2
    rightPadding: 2
    horizontalAlignment: TextInput.AlignHCenter
    verticalAlignment: TextInput.AlignVCenter
    color: "#E5E9EF"
    selectionColor: "#80FF585F"
    selectedTextColor: "white"
    font.pixelSize: 12
    inputMethodHints: Qt.ImhDigitsOnly
    validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
    selectByMouse: false
    cursorDelegate: Rectangle {
        width: 1
        color: Theme.accent
        visible: field.cursorVisible
    }

    Component.onCompleted: text = String(seconds)
    onSecondsChanged: {
        if (!activeFocus)
            text = String(seconds)
    }
    onTextEdited: {
        if (SettingsPanelRules.typedSeconds(text, seconds) >= 0)
            edited = true
    }
    onActiveFocusChanged: {
        if (activeFocus) {
            edited = false
            selectAll()
        } else {
            commit()
            released()
        }
    }
    // A hidden panel gives the keyboard up too.
    onVisibleChanged: {
        if (!visible)
            release()
    }
    Keys.onReturnPressed: release()
    Keys.onEnterPressed: release()

    HoverHandler { cursorShape: Qt.IBeamCursor }
    TapHandler {
        onTapped: {
            field.forceActiveFocus()
            field.selectAll()
        }
    }
}
