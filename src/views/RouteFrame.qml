import QtQuick

// The frame the root navigator puts each route in. It takes every pointer
// event so nothing beneath reacts; a dialog's frame also dims what is
// beneath and centres the dialog.
Item {
    id: frame
    objectName: "navigator-route"
    property bool modal: false
    property bool barrierDismissible: false
    readonly property Item holder: modal ? dialogHolder : pageHolder
    signal barrierTapped()

    Rectangle {
        anchors.fill: parent
        color: frame.modal ? "#8A000000" : "transparent"
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onClicked: frame.barrierTapped()
        onWheel: function(wheel) { wheel.accepted = true }
    }
    Item {
        id: pageHolder
        anchors.fill: parent
    }
    // Clicks on the dialog's own empty parts must not reach the barrier.
    MouseArea {
        anchors.fill: dialogHolder
        visible: frame.modal
        acceptedButtons: Qt.AllButtons
    }
    Item {
        id: dialogHolder
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }
}
