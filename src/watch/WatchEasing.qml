pragma Singleton
import QtQml

// The watch page's shared motion: the side panel's column and the title
// bar's button box move together on the panel's curve; the settings
// switches ease out on the same cubic.
QtObject {
    readonly property int panelDuration: 240
    // Ease-out cubic, control points (0, 0) and (0.58, 1), as a spline for
    // Easing.BezierSpline (Qt 6.4 has no other Bézier easing).
    readonly property var easeOutCurve: [0, 0, 0.58, 1, 1, 1]
    readonly property var panelCurve: easeOutCurve
}
