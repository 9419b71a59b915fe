pragma Singleton
import QtQml

// The watch page's shared motion: the side panel's column and the title
// bar's button box move together on this curve.
QtObject {
    readonly property int panelDuration: 240
    // Ease-out cubic, control points (0, 0) and (0.58, 1).
    readonly property var panelCurve: [0, 0, 0.58, 1, 1, 1]
}
