import QtQuick
import Tavik.Views
import Tavik.Watch

// The 4K notice in the dialog frame, 520 px wide and without a close
// button: it closes with true through its button once the countdown is
// over, or with nothing on Escape (the player then stays paused).
DialogFrame {
    id: dialog
    objectName: "uhd-notice-dialog"

    width: 520
    height: implicitHeight
    title: "临时开放4K画质"
    focus: true
    Keys.onEscapePressed: RootNavigator.pop(dialog)
    Component.onCompleted: forceActiveFocus()

    UhdNoticeContent {
        onConfirmed: RootNavigator.pop(dialog, true)
    }
}
