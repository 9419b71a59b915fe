import QtQuick
import Tavik.Views
import Tavik.Watch

// The 4K notice in the dialog frame, 520 px wide and without a close
// button: its button, once the countdown is over, is the only way out, and
// it closes with true. Escape does nothing here: a notice gone without a
// word would leave the player paused at the old quality.
DialogFrame {
    id: dialog
    objectName: "uhd-notice-dialog"

    width: 520
    height: implicitHeight
    title: "临时开放4K画质"
    focus: true
    Component.onCompleted: forceActiveFocus()

    UhdNoticeContent {
        onConfirmed: RootNavigator.pop(dialog, true)
    }
}
