import QtQuick
import Tavik.Shell
import Tavik.Account

// The seven rows of the profile, in their order.
Column {
    id: view
    property userSession session

    Repeater {
        model: AccountViews.profileRows(view.session)
        ProfileRow {
            required property var modelData
            required property int index
            objectName: "profile-row-" + index
            width: view.width // qmllint disable unqualified
            label: modelData.label
            value: modelData.value
            hint: modelData.hint
            // The first row shows the avatar in place of a text.
            showsAvatar: index === 0
            session: view.session // qmllint disable unqualified
        }
    }
}
