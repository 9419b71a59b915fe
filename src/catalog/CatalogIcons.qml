pragma Singleton
import QtQuick

// Glyphs of the Material Icons font used by the catalogue views.
QtObject {
    readonly property string playArrow: "\ue037"
    readonly property string playCircle: "\ue038"
    readonly property string featured: "\ue80e"
    readonly property string chevronRight: "\ue5cc"
}
