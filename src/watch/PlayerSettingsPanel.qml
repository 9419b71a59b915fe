import QtQuick
import Tavik.Watch

// The settings popover's content: intro skipping, then decoding.
Column {
    id: root
    property bool skipEnabled: false
    property int skipSeconds: 90
    property string decodeMode: "auto"
    property bool decodeGuideDismissed: false
    signal introSkipEdited(introSkipSetting setting)
    signal skipNow()
    signal modeSelected(string mode)
    signal reminderChanged(bool on)
    signal fieldReleased()

    // A press in the popover anywhere but on the seconds field commits it.
    function pressedAt(scenePosition: point) {
        const field = intro.secondsField as IntroSecondsField
        if (field && !field.contains(field.mapFromItem(null, scenePosition.x, scenePosition.y)))
            field.release()
    }

    IntroSkipSection {
        id: intro
        width: parent.width
        skipEnabled: root.skipEnabled
        skipSeconds: root.skipSeconds
        onEdited: setting => root.introSkipEdited(setting)
        onSkipNow: root.skipNow()
        onFieldReleased: root.fieldReleased()
    }
    Item {
        width: 1
        height: 4
    }
    PlayerSettingsSectionTitle {
        width: parent.width
        text: "解码设置"
    }
    DecodeSection {
        width: parent.width
        decodeMode: root.decodeMode
        reminderOn: !root.decodeGuideDismissed
        onModeSelected: mode => root.modeSelected(mode)
        onReminderChanged: on => root.reminderChanged(on)
    }
}
