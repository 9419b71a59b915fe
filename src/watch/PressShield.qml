import QtQuick

// Keeps every press that lands on its item, empty space included, so that
// only presses on bare video reach the player's tap layer underneath. The
// controls inside the item still take their own presses first: a handler
// of an item sees a press only after the item's children have passed on it.
TapHandler {
    gesturePolicy: TapHandler.ReleaseWithinBounds
    acceptedButtons: Qt.AllButtons
}
