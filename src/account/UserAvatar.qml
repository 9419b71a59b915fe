import QtQuick
import Tavik.Account
import Tavik.Shell
import Tavik.Views

// The viewer's round avatar: the picture at the avatar address, or the
// letter avatar when there is none, it cannot be loaded, or nobody is signed
// in ("登录" on a light disc). The picture is cut round once, when it is
// decoded, so no layer is kept for it; on the software scene graph it stays
// square, as it always has there.
Item {
    id: avatar
    property userSession session
    property bool signedIn: session.loggedIn
    property string avatarUrl: session.avatar
    property string initial: AccountViews.initial(session)
    property real size: 40
    // 0: the default for the size.
    property real letterSize: 0
    readonly property string pictureUrl: signedIn ? avatarUrl.trim() : ""
    readonly property bool showsPicture: pictureUrl.length > 0 && picture.status === NetworkPicture.Ready

    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: avatar.signedIn ? Theme.accent : "#EEEEEE"
    }
    LetterAvatar {
        objectName: "user-avatar-letter"
        visible: !avatar.showsPicture
        size: avatar.size
        text: avatar.signedIn ? avatar.initial : "登录"
        color: avatar.signedIn ? "#FFFFFF" : "#CCB4B4B4"
        font.pixelSize: avatar.letterSize > 0 ? avatar.letterSize
                                              : (avatar.signedIn ? 0.34 : 0.32) * avatar.size
    }
    NetworkPicture {
        id: picture
        objectName: "user-avatar-picture"
        anchors.fill: parent
        visible: avatar.showsPicture
        source: PictureViews.loadableUrl(avatar.pictureUrl)
        decodeWidth: PictureViews.decodeWidth(avatar, avatar.size)
        radius: GraphicsInfo.api !== GraphicsInfo.Software ? avatar.size / 2 : 0
    }
}
