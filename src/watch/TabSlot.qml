import QtQuick

// The place of one side-panel tab's content. The chosen tab fades in over
// 180 ms while the one left fades out; content that has faded out is gone,
// so a tab chosen again starts anew (also when chosen back before its fade
// ended). The content is a Repeater over `rounds`.
Item {
    id: slot
    property bool current: false
    property int round: 0
    // One entry while the content lives; a new array makes it anew.
    readonly property var rounds: current || opacity > 0 ? [round] : []

    opacity: current ? 1 : 0
    visible: opacity > 0
    Behavior on opacity {
        NumberAnimation { duration: 180 }
    }
    onCurrentChanged: if (current && opacity > 0) round += 1
}
