import QtQuick
import Tavik.Shell

// Builds the page named by the content slice. Every page is given the shell
// (its operations) and the content slice (page name, keyword, session,
// refresh counter, channel and filter query), but only content of the kind
// it was built for: a page on its way out never sees the next page's inputs.
Item {
    id: switcher
    required property MainShellState shell
    required property contentSlice content

    Loader {
        id: page
        objectName: "shell-page"
        anchors.fill: parent
        source: ShellViews.pageSource(switcher.content.pageKind)
        // The content last handed to the loaded page (so its kind), and the
        // page. Kept up to date while the kind stays, so a page on its way out
        // keeps the inputs it has, never those it was first built with.
        property contentSlice builtFor
        property Item builtItem
        onLoaded: {
            page.builtFor = switcher.content
            page.builtItem = page.item
        }
    }
    Connections {
        target: switcher
        function onContentChanged() {
            if (page.item === page.builtItem && switcher.content.pageKind === page.builtFor.pageKind)
                page.builtFor = switcher.content
        }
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
        // One expression, so no order of updates hands a page the inputs of
        // another kind: the old page keeps what it had until it goes.
        value: switcher.content.pageKind === page.builtFor.pageKind ? switcher.content : page.builtFor
        when: page.status === Loader.Ready && page.item === page.builtItem
        // A page on its way out keeps its inputs rather than getting its first ones back.
        restoreMode: Binding.RestoreNone
    }
}
