import QtQuick
import Tavik.Account
import Tavik.Shell
import Tavik.Views

// The session's first three VIP grants, one line each, active or not.
Column {
    id: list
    property userSession session

    Repeater {
        model: AccountViews.grantLines(list.session)
        Text {
            required property string modelData
            required property int index
            objectName: "vip-grant-" + index
            width: list.width // qmllint disable unqualified
            text: modelData
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pointSize: 12
        }
    }
}
