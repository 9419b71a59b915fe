import QtQuick
import Tavik.Views
import Tavik.Watch

// The composer's avatar: "登录" in the accent colour for a viewer who is not
// signed in (a tap opens the login dialog), else the viewer's letter or
// picture.
LetterCircle {
    id: avatar
    property bool signedIn: false
    property string initial: ""
    property string avatarUrl: ""
    signal login()

    objectName: "composer-avatar"
    letter: signedIn ? initial : "登录"
    letterSize: signedIn ? 14 : 10
    url: signedIn ? avatarUrl : ""
    fill: signedIn ? "#4A5056" : Theme.accent

    HoverHandler {
        cursorShape: avatar.signedIn ? Qt.ArrowCursor : Qt.PointingHandCursor
    }
    TapHandler {
        enabled: !avatar.signedIn
        onTapped: avatar.login()
    }
}
