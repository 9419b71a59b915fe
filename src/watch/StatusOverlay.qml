import QtQuick
import Tavik.Views

// The toast's message and, while offered, the resume pill
// ("上次看到 mm:ss，自动续播？" with "续播") under it. Placed by anchors, as
// the pills' contents are, so that the pills stand where they are drawn as
// soon as their texts change.
Item {
    id: overlay
    objectName: "player-status-overlay"
    property string message: ""
    property string error: ""
    property string resumeText: ""
    signal resume()

    readonly property bool showsMessage: message !== ""
    readonly property bool showsResume: resumeText !== ""
    readonly property int spacing: 6

    implicitHeight: (showsMessage ? messagePill.height : 0) + (showsMessage && showsResume ? spacing : 0)
                    + (showsResume ? resumePill.height : 0)

    StatusPill {
        id: messagePill
        objectName: "player-status-message"
        anchors.top: parent.top
        visible: overlay.showsMessage
        text: overlay.message
        accent: overlay.message.indexOf("失败") >= 0 || overlay.error.indexOf("Error") >= 0 ? "#FF8686" : Theme.accent
    }
    StatusPill {
        id: resumePill
        objectName: "player-resume-prompt"
        anchors.bottom: parent.bottom
        visible: overlay.showsResume
        text: overlay.resumeText
        actionLabel: "续播"
        onAction: overlay.resume()
    }
}
