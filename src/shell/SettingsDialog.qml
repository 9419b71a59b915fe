import QtQuick
import Tavik.Shell
import Tavik.Views

// The settings dialog: the settings page in the dialog frame, 500 px wide.
// The opacity slider drives the shell's header live.
DialogFrame {
    id: dialog
    objectName: "settings-dialog"
    property MainShellState shell

    width: 500
    title: "设置"
    showClose: true

    SettingsPage {
        headerOpacity: dialog.shell ? dialog.shell.controller.header.headerOpacity : 0
        onHeaderOpacityEdited: function(value) {
            if (dialog.shell)
                dialog.shell.setHeaderOpacity(value);
        }
    }
}
