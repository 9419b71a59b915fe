import QtQuick
import Tavik.Watch

// The quality menu's anchor: the current label and, for a VIP-only quality, the VIP tag.
Row {
    id: root
    property string label: ""
    property bool isVip: false
    height: 36
    spacing: 4
    MenuAnchorLabel {
        label: root.label
    }
    VipBadge {
        anchors.verticalCenter: parent.verticalCenter
        visible: root.isVip
    }
}
