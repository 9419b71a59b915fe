import QtQuick
import Tavik.Watch

// The commenter's avatar: the first character of the name, replaced by the
// picture once it can be shown.
LetterCircle {
    property string name: ""

    objectName: "comment-avatar"
    letter: SidePanelViews.initial(name)
}
