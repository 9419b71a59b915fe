import QtQuick
import Tavik.Shell

// The program's logo, fitted whole into 150 × 25 and decoded for the
// screen's pixel density.
Image {
    objectName: "app-logo"
    width: 150
    height: 25
    source: RootView.assetsUrl + "images/logo.png"
    fillMode: Image.PreserveAspectFit
    sourceSize.width: Math.round(150 * Screen.devicePixelRatio)
    smooth: true
    mipmap: true
}
