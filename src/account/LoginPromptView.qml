import QtQuick
import Tavik.Shell

// The signed-out prompt of the mine, profile and VIP-record pages.
LoginRequiredPrompt {
    objectName: "mine-login-prompt"
    iconSize: 64
}
