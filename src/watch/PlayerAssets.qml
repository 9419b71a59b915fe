pragma Singleton
import QtQml

// Where the player's own icons and animations are.
QtObject {
    readonly property string root: "qrc:/tavik/assets/player_ui/"

    function icon(name: string): string {
        return root + "icons/" + name + ".svg"
    }
    function lottie(name: string): string {
        return root + "lottie/" + name + ".json"
    }
}
