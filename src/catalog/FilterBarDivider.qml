import QtQuick

// A thin vertical line between the groups of the quick-filter bar, fading
// out towards both ends.
Rectangle {
    width: 1
    height: 52
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#00F1F1F1" }
        GradientStop { position: 0.5; color: "#40F1F1F1" }
        GradientStop { position: 1.0; color: "#00F1F1F1" }
    }
}
