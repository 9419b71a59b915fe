import QtQuick
import Tavik.Shell

// The viewer's round avatar: the picture at the avatar address, or the
// letter avatar when there is none, it cannot be loaded, or nobody is signed in.
Item {
    id: avatar
    property bool signedIn: false
    property string avatarUrl: ""
    property string initial: ""
    property real size: 40
    property real letterSize: 0
    readonly property bool showsPicture: signedIn && avatarUrl.trim().length > 0 && picture.status !== Image.Error

    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: avatar.signedIn ? Theme.accent : "#EEEEEE"
    }
    LetterAvatar {
        visible: !avatar.showsPicture || picture.status !== Image.Ready
        size: avatar.size
        text: avatar.signedIn ? avatar.initial : "登录"
        color: avatar.signedIn ? "#FFFFFF" : "#CCB4B4B4"
        font.pixelSize: avatar.letterSize > 0 ? avatar.letterSize
                                              : (avatar.signedIn ? 0.34 : 0.32) * avatar.size
    }
    Image {
        id: picture
        anchors.fill: parent
        visible: avatar.showsPicture && status === Image.Ready
        source: avatar.signedIn && avatar.avatarUrl.trim().length > 0 ? avatar.avatarUrl.trim() : ""
        sourceSize.width: Math.ceil(avatar.size * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectCrop
        smooth: false
        asynchronous: true
    }
}
