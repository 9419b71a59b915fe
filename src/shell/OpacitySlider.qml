import QtQuick
import QtQuick.Controls.Basic
import Tavik.Views

// A 0..1 slider: 3 px track, accent on the active part, a round accent thumb
// with a halo while pressed.
Slider {
    id: slider
    from: 0
    to: 1
    implicitHeight: 32
    height: implicitHeight

    background: Item {
        x: slider.leftPadding
        y: slider.topPadding + slider.availableHeight / 2 - 1.5
        width: slider.availableWidth
        height: 3
        Rectangle {
            anchors.fill: parent
            radius: 1.5
            color: "#33F1F1F1"
        }
        Rectangle {
            width: slider.visualPosition * parent.width
            height: parent.height
            radius: 1.5
            color: Theme.accent
        }
    }
    handle: Item {
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: 14
        height: 14
        Rectangle {
            anchors.centerIn: parent
            width: 28
            height: 28
            radius: 14
            color: "#22FF585F"
            visible: slider.pressed
        }
        Rectangle {
            anchors.fill: parent
            radius: 7
            color: Theme.accent
        }
    }
}
