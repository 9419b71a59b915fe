pragma Singleton
import QtQuick

// The side panel's own colours (the rest are the theme's) and its icon
// glyphs (Material Icons), named by role.
QtObject {
    readonly property color field: "#3A3F43"
    readonly property color disabled: "#5C6166"
    readonly property color scoreGold: "#F7B84B"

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
