pragma Singleton
import QtQuick

// The side panel's colours and icon glyphs (Material Icons), named by role.
QtObject {
    readonly property color accent: "#FF585F"
    readonly property color text: "#F1F1F1"
    readonly property color textMuted: "#9AA0A6"
    readonly property color textDim: "#80F1F1F1"
    readonly property color panel: "#2A2E31"
    readonly property color raised: "#33383C"
    readonly property color field: "#3A3F43"
    readonly property color divider: "#3A3F43"
    readonly property color hairline: "#1AF1F1F1"
    readonly property color disabled: "#5C6166"
    readonly property color vipGold: "#F4D398"
    readonly property color scoreGold: "#F7B84B"
    readonly property color errorRed: "#FF7A7A"

    readonly property string sortOrder: "\ue164"
    readonly property string feedback: "\ue87f"
    readonly property string favorite: "\ue87d"
    readonly property string favoriteBorder: "\ue87e"
    readonly property string download: "\ue2c4"
    readonly property string chevronRight: "\ue5cc"
    readonly property string close: "\ue5cd"
    readonly property string refresh: "\ue5d5"
    readonly property string like: "\ue9f3"
    readonly property string liked: "\ue8dc"
    readonly property string reply: "\ue0cb"
    readonly property string report: "\ue16e"
}
