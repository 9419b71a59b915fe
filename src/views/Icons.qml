pragma Singleton
import QtQuick

// Glyphs of the Material Icons font, named by role.
QtObject {
    readonly property string close: "\ue5cd"
    readonly property string errorOutline: "\ue001"
    readonly property string refresh: "\ue5d5"
    readonly property string search: "\ue8b6"
    readonly property string settings: "\ue8b8"
    readonly property string history: "\ue889"
    readonly property string person: "\ue7fd"
    readonly property string playArrow: "\ue037"
    readonly property string login: "\uea77"
    readonly property string warning: "\ue002"
    readonly property string clear: "\ue14c"
    readonly property string tune: "\ue429"
    readonly property string update: "\ue923"
    readonly property string minimize: "\ue15b"
    readonly property string maximize: "\ue3c6"
    readonly property string restore: "\ue3e0"
    readonly property string arrowBack: "\ue5c4"
    readonly property string favoriteBorder: "\ue87e"
    readonly property string movieSearch: "\ue02c"
}
