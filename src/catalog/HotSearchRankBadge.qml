import QtQuick
import Tavik.Views

// The rank of a hot title: the first three on warm gradients, the rest grey.
Rectangle {
    id: badge
    property int index: 0

    width: 18
    height: 18
    radius: 4
    color: "#26F1F1F1"
    gradient: badge.index === 0 ? first : badge.index === 1 ? second : badge.index === 2 ? third : null

    Gradient {
        id: first
        GradientStop { position: 0; color: "#F87268" }
        GradientStop { position: 1; color: "#EF3E37" }
    }
    Gradient {
        id: second
        GradientStop { position: 0; color: "#F7A970" }
        GradientStop { position: 1; color: "#EC703D" }
    }
    Gradient {
        id: third
        GradientStop { position: 0; color: "#FDDB65" }
        GradientStop { position: 1; color: "#F9B435" }
    }
    Text {
        anchors.centerIn: parent
        text: badge.index + 1
        textFormat: Text.PlainText
        color: "#FFFFFF"
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.weight: Font.Bold
    }
}
