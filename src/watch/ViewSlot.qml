import QtQuick

// The place of a view the side panel shows but does not own (see
// WatchPanelViewKit): the view fills the slot, is handed `args` through its
// own `args` property, and its `activated` signal is the slot's.
Loader {
    id: slot
    property var args: ({})
    signal activated()

    Binding {
        target: slot.item
        property: "args"
        value: slot.args
        when: slot.item !== null
    }
    onLoaded: {
        // The kit's views declare the signal; the loader only knows a QtObject.
        // qmllint disable
        item.activated.connect(slot.activated)
        // qmllint enable
    }
}
