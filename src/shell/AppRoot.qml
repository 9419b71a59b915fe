import QtQuick
import Tavik.Shell

// The content of the program's window.
Rectangle {
    id: root
    objectName: "app-root"
    color: Theme.background
}
