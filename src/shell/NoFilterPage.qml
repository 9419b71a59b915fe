import QtQuick
import Tavik.Shell
import Tavik.Views

// "筛选" without a filter query.
Item {
    property MainShellState shell
    property contentSlice content

    MessageView {
        objectName: "no-filter-message"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        message: "暂无筛选条件"
    }
}
