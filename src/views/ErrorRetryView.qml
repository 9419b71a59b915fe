import QtQuick
import Tavik.Views

// The failed-load view of the pages: an error icon, the title, the help text
// and a retry button, in a centred column at most 480 px wide.
Item {
    id: view
    property string title
    property string helpText
    property real leftPadding: 0
    property real topPadding: 0
    property real rightPadding: 0
    property real bottomPadding: 0
    signal retry()

    readonly property real areaWidth: width - leftPadding - rightPadding
    readonly property real areaHeight: height - topPadding - bottomPadding

    implicitWidth: 480 + leftPadding + rightPadding
    implicitHeight: column.implicitHeight + topPadding + bottomPadding

    Column {
        id: column
        x: view.leftPadding + (view.areaWidth - width) / 2
        y: view.topPadding + Math.max(0, (view.areaHeight - implicitHeight) / 2)
        width: Math.min(480, view.areaWidth)

        IconGlyph {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: Icons.errorOutline
            size: 38
            color: Theme.errorRed
        }
        Item { width: 1; height: 16 }
        Text {
            width: parent.width
            text: view.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Item { width: 1; height: 10 }
        Text {
            objectName: "error-help-text"
            width: parent.width
            text: view.helpText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            // 1.55 times the font size per line.
            lineHeightMode: Text.FixedHeight
            lineHeight: 14 * 1.55
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        Item { width: 1; height: 18 }
        ActionButton {
            objectName: "error-retry"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "重试"
            icon: Icons.refresh
            onTapped: view.retry()
        }
    }
}
