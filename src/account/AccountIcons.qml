pragma Singleton
import QtQuick

// Glyphs of the Material Icons font used by the account screens, by role.
QtObject {
    readonly property string account: "\ue7fd"
    readonly property string lock: "\ue897"
    readonly property string mail: "\ue158"
    readonly property string code: "\ue8e8"
    readonly property string eye: "\ue8f4"
    readonly property string eyeOff: "\ue8f5"
    readonly property string close: "\ue5cd"
    readonly property string check: "\ue5ca"
    readonly property string refresh: "\ue5d5"
    readonly property string movie: "\ue02c"
    readonly property string hd: "\ue052"
    readonly property string newReleases: "\ue031"
    readonly property string block: "\ue14b"
    readonly property string diamond: "\uead5"
    readonly property string vip: "\ue7af"
    readonly property string home: "\ue88a"
    readonly property string favorite: "\ue87d"
    readonly property string image: "\ue3f4"
    readonly property string history: "\ue889"
    readonly property string chevronRight: "\ue5cc"
    readonly property string crown: "\uea3f"
    readonly property string arrowBack: "\ue5c4"
    readonly property string person: "\ue7fd"
    readonly property string login: "\uea77"
}
