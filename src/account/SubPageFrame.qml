import QtQuick

// The frame of the profile and VIP-record pages: 64 from the top and 140
// from the left (0 with fullWidth), a 40 px band with "返回", then the content.
Item {
    id: frame
    property bool fullWidth: false
    default property alias pageContent: body.data
    signal back()

    Item {
        id: band
        x: frame.fullWidth ? 0 : 140
        y: 64
        width: parent.width - x
        height: 40
        SubPageBackButton {
            objectName: "subpage-back"
            anchors.verticalCenter: parent.verticalCenter
            onTapped: frame.back()
        }
    }
    Item {
        id: body
        x: band.x
        y: band.y + band.height
        width: band.width
        height: parent.height - y
    }
}
