import QtQuick
import Tavik.Shell

// Three layers, later ones on top: the page, the channel rail and the header.
// Each follows its own slice of the shell state, so typing in the search box
// touches the header alone.
Item {
    id: layout
    required property MainShellState shell

    PageSwitcher {
        objectName: "shell-content"
        anchors.fill: parent
        shell: layout.shell
        content: layout.shell.controller.content
    }
    Loader {
        id: rail
        objectName: "shell-channel-rail"
        x: 0
        y: 74
        width: 140
        height: Math.max(0, layout.height - 74)
        active: layout.shell.controller.channelBar.visible
        source: ShellViews.channelBarSource
    }
    Binding {
        target: rail.item
        property: "shell"
        value: layout.shell
        when: rail.status === Loader.Ready
    }
    Binding {
        target: rail.item
        property: "slice"
        value: layout.shell.controller.channelBar
        when: rail.status === Loader.Ready
    }
    Loader {
        id: header
        objectName: "shell-header"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64
        source: ShellViews.headerBarSource
    }
    Binding {
        target: header.item
        property: "shell"
        value: layout.shell
        when: header.status === Loader.Ready
    }
    Binding {
        target: header.item
        property: "slice"
        value: layout.shell.controller.header
        when: header.status === Loader.Ready
    }
}
