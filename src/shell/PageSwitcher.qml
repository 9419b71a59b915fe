import QtQuick
import Tavik.Shell

// Builds the page named by the content slice. Every page is given the shell
// (its operations) and the content slice (page name, keyword, session,
// refresh counter, channel and filter query).
Item {
    id: switcher
    required property MainShellState shell
    required property contentSlice content

    Loader {
        id: page
        objectName: "shell-page"
        anchors.fill: parent
        source: ShellViews.pageSource(switcher.content.pageKind)
    }
    Binding {
        target: page.item
        property: "shell"
        value: switcher.shell
        when: page.status === Loader.Ready
    }
    Binding {
        target: page.item
        property: "content"
        value: switcher.content
        when: page.status === Loader.Ready
    }
}
