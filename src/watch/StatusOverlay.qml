import QtQuick
import Tavik.Views

// The toast's message and, while offered, the resume pill
// ("上次看到 mm:ss，自动续播？" with "续播").
Column {
    id: overlay
    objectName: "player-status-overlay"
    property string message: ""
    property string error: ""
    property string resumeText: ""
    signal resume()

    spacing: 6

    StatusPill {
        objectName: "player-status-message"
        visible: overlay.message !== ""
        text: overlay.message
        accent: overlay.message.indexOf("失败") >= 0 || overlay.error.indexOf("Error") >= 0 ? "#FF8686" : Theme.accent
    }
    StatusPill {
        objectName: "player-resume-prompt"
        visible: overlay.resumeText !== ""
        text: overlay.resumeText
        actionLabel: "续播"
        onAction: overlay.resume()
    }
}
