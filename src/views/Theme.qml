pragma Singleton
import QtQuick
import Tavik.Views

// The one dark theme of the program.
QtObject {
    readonly property color background: "#212426"
    readonly property color surface: "#2A2E31"
    readonly property color surfaceRaised: "#33383C"
    readonly property color accent: "#FF585F"
    readonly property color text: "#F1F1F1"
    readonly property color textMuted: "#9AA0A6"
    readonly property color vipGold: "#F4D398"
    readonly property color divider: "#3A3F43"
    readonly property color errorRed: "#FF7A7A"

    // The text colour at the alphas the views use.
    readonly property color textDim: "#80F1F1F1"      // alpha 0x80
    readonly property color iconIdle: "#BFF1F1F1"     // alpha 0xBF
    readonly property color hairline: "#1AF1F1F1"     // alpha 0x1A
    readonly property color disabledFill: "#40F1F1F1" // alpha 0x40

    readonly property string fontFamily: ThemeFonts.text
    readonly property string iconFontFamily: ThemeFonts.icon
    readonly property int defaultTextSize: 14
}
