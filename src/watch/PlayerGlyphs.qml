pragma Singleton
import QtQml

// Glyphs of the icon fonts the watch page draws, named by role: Lucide for
// the player, Material Icons for the title bar.
QtObject {
    // Lucide "minimize"; the shipped Lucide has no U+F3DA.
    readonly property string exitFullscreen: "\ue11a"

    readonly property string pin: "\uf10d"
    readonly property string minimize: "\ue931"
    readonly property string maximize: "\ue3c1"
    readonly property string restore: "\ue3e0"
    readonly property string close: "\ue5cd"
    readonly property string back: "\ue2ea"
    readonly property string chevronLeft: "\ue5cb"
    readonly property string chevronRight: "\ue5cc"
}
