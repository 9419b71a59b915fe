import QtQuick
import Tavik.Views

// The frame of the ordinary dialogs: a title bar, a divider and the content
// with 24 px of padding, stretched to the frame's width. With `showClose`
// a close button in the title bar pops the dialog's route.
Rectangle {
    id: frame
    property string title
    property bool showClose: false
    default property alias content: body.data

    width: 420
    implicitHeight: layout.implicitHeight
    color: Theme.background
    radius: 10

    FullWidthColumn {
        id: layout
        width: parent.width
        Item {
            height: 56
            Text {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 100)
                text: frame.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            HoverIconButton {
                objectName: "dialog-close"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.topMargin: 14
                anchors.rightMargin: 14
                visible: frame.showClose
                icon: Icons.close
                label: "关闭"
                onTapped: RootNavigator.pop(frame)
            }
        }
        Rectangle {
            height: 1
            color: Theme.hairline
        }
        Item {
            implicitHeight: body.implicitHeight + 48
            height: implicitHeight
            FullWidthColumn {
                id: body
                x: 24
                y: 24
                width: parent.width - 48
            }
        }
    }
}
