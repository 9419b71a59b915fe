import QtQuick

// A left-aligned fill of the seek bar's track: the fraction (clamped to
// 0..1) of the track's width, the track's full height.
Rectangle {
    property real fraction: 0
    anchors.left: parent.left
    anchors.top: parent.top
    anchors.bottom: parent.bottom
    width: parent.width * Math.max(0, Math.min(1, fraction))
}
