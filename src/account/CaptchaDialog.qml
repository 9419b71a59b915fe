import QtQuick
import Tavik.Account
import Tavik.Views

// The arithmetic image captcha: the picture, the answer (digits only) and
// "确定" / "取消".
Rectangle {
    id: dialog
    objectName: "captcha-dialog"
    readonly property CaptchaDialogState dialogState: captchaState

    width: 320
    implicitHeight: column.implicitHeight + 20 + 24
    height: implicitHeight
    radius: 10
    color: Theme.background
    opacity: 0
    scale: 0.96
    Component.onCompleted: {
        opacity = 1
        scale = 1
        answer.forceActiveFocus()
    }
    Behavior on opacity {
        NumberAnimation { duration: 100 }
    }
    Behavior on scale {
        NumberAnimation { duration: 100 }
    }

    CaptchaDialogState {
        id: captchaState
    }

    FullWidthColumn {
        id: column
        x: 24
        y: 20
        width: parent.width - 48

        Text {
            text: "验证"
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Item {
            implicitHeight: 18
            height: implicitHeight
        }
        Item {
            implicitHeight: captchaState.hasImage ? picture.height + 20 : 64
            height: implicitHeight
            Rectangle {
                objectName: "captcha-picture"
                visible: captchaState.hasImage
                anchors.horizontalCenter: parent.horizontalCenter
                width: picture.width + 20
                height: picture.height + 20
                radius: 4
                color: "#FFFFFF"
                CaptchaPicture {
                    id: picture
                    x: 10
                    y: 10
                    width: Math.min(252, captchaState.imageWidth > 0 ? captchaState.imageWidth : 120)
                    height: captchaState.imageWidth > 0 ? width * captchaState.imageHeight / captchaState.imageWidth : 40
                    captcha: captchaState
                }
            }
            Text {
                objectName: "captcha-picture-failed"
                anchors.centerIn: parent
                visible: !captchaState.hasImage
                text: "图形验证码加载失败"
                textFormat: Text.PlainText
                color: Theme.textDim
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
        Item {
            implicitHeight: 12
            height: implicitHeight
        }
        Rectangle {
            implicitHeight: 44
            height: implicitHeight
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: answer.activeFocus ? Theme.accent : "#26F1F1F1"
            TextInput {
                id: answer
                objectName: "captcha-answer-editor"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                verticalAlignment: TextInput.AlignVCenter
                text: captchaState.answer.text
                onTextEdited: captchaState.answer.text = answer.text
                color: Theme.accent
                selectionColor: Theme.accent
                font.family: Theme.fontFamily
                font.pixelSize: 15
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator {
                    regularExpression: /[0-9]*/
                }
                onAccepted: captchaState.confirm()
                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: answer.text.length === 0
                    text: "请输入计算后的验证码"
                    textFormat: Text.PlainText
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                }
            }
        }
        Item {
            implicitHeight: 8
            height: implicitHeight
            visible: captchaState.errorText.length > 0
        }
        Text {
            objectName: "captcha-error"
            visible: captchaState.errorText.length > 0
            text: captchaState.errorText
            textFormat: Text.PlainText
            color: Theme.accent
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        Item {
            implicitHeight: 18
            height: implicitHeight
        }
        Item {
            implicitHeight: 42
            height: implicitHeight
            GradientButton {
                objectName: "captcha-confirm"
                width: (parent.width - 12) / 2
                height: parent.height
                label: "确定"
                onTapped: captchaState.confirm()
            }
            GradientButton {
                objectName: "captcha-cancel"
                x: (parent.width + 12) / 2
                width: (parent.width - 12) / 2
                height: parent.height
                label: "取消"
                onTapped: captchaState.cancel()
            }
        }
    }
}
