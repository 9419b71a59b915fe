import QtQuick
import Tavik.Catalog
import Tavik.Views

// The channel page's banners: the selected banner's backdrop across the
// block, shaded and fading into the page, and the list of banners at the
// right, where pointing at one selects it and a click opens it.
Item {
    id: carousel
    objectName: "banner-carousel"
    property videoView first
    property var banners: []
    readonly property BannerCarouselState selection: carouselState

    clip: true

    BannerCarouselState {
        id: carouselState
        view: carousel
        first: carousel.first
        banners: carousel.banners
    }

    BannerBackdrop {
        objectName: "banner-carousel-backdrop"
        anchors.fill: parent
        video: carouselState.selected
    }
    RadialShade {
        anchors.fill: parent
        color: "#BF000000"
        radiusFactor: 1.05
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#00212426" }
            GradientStop { position: 0.7; color: "#00212426" }
            GradientStop { position: 1.0; color: Theme.background }
        }
    }
    Rectangle {
        objectName: "banner-list"
        anchors.right: parent.right
        anchors.rightMargin: 40
        anchors.verticalCenter: parent.verticalCenter
        width: 300
        height: list.height + 16
        radius: 10
        color: "#8C15181A"

        Column {
            id: list
            x: 0
            y: 8
            width: parent.width

            Repeater {
                model: carouselState.banners
                // Delegates see this file's ids; the 6.4 lint cannot tell.
                // qmllint disable unqualified
                delegate: BannerListItem {
                    required property videoView modelData
                    required property int index
                    objectName: "banner-list-item-" + index
                    width: list.width
                    video: modelData
                    selected: index === carouselState.selectedIndex
                    onPointed: carouselState.select(index)
                    onTapped: WatchNavigation.open(modelData)
                }
                // qmllint enable unqualified
            }
        }
    }
}
