import QtQuick
import Tavik.Catalog
import Tavik.Views

// The 656 px hero across the full width: the selected banner's backdrop,
// shaded and fading into the page, its name, summary and "播放正片" at the
// left and the row of up to six thumbnails at the right.
Item {
    id: hero
    objectName: "home-banner"
    property videoView selected
    property var thumbnails: []
    property int selectedIndex: 0
    signal select(int index)

    // Where the text block may go without meeting the thumbnails: beside
    // them when at least 300 px are left, else above them.
    readonly property real textLeft: 180
    readonly property real besideWidth: thumbnailRow.x - textLeft - 30
    readonly property bool textBeside: besideWidth >= 300

    height: 656
    clip: true

    BannerBackdrop {
        objectName: "home-banner-backdrop"
        anchors.fill: parent
        video: hero.selected
    }
    RadialShade {
        anchors.fill: parent
        color: "#9E000000"
        radiusFactor: 1.05
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#00212426" }
            GradientStop { position: 0.78; color: "#00212426" }
            GradientStop { position: 1.0; color: Theme.background }
        }
    }
    Column {
        id: textBlock
        objectName: "home-banner-text"
        x: hero.textLeft
        width: hero.textBeside ? Math.min(470, hero.besideWidth) : Math.min(470, hero.width - hero.textLeft - 40)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: hero.textBeside ? 40 : 40 + thumbnailRow.height + 28
        spacing: 14

        Row {
            width: parent.width
            spacing: 8
            IconGlyph {
                anchors.verticalCenter: parent.verticalCenter
                glyph: CatalogIcons.featured
                size: 24
                color: Theme.accent
            }
            Text {
                objectName: "home-banner-name"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 32
                text: hero.selected.name
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 30
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Text {
            objectName: "home-banner-summary"
            width: parent.width
            text: hero.selected.summary
            textFormat: Text.PlainText
            color: "#CCF1F1F1"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            lineHeight: 1.35
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        Item {
            width: 1
            height: 4
        }
        PlayFeatureButton {
            objectName: "home-banner-play"
            onTapped: WatchNavigation.open(hero.selected)
        }
    }
    Row {
        id: thumbnailRow
        objectName: "home-banner-thumbnails"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 40
        anchors.bottomMargin: 40
        spacing: 12

        Repeater {
            model: hero.thumbnails
            // Delegates see this file's ids; the 6.4 lint cannot tell.
            // qmllint disable unqualified
            delegate: HomeBannerThumbnail {
                required property videoView modelData
                required property int index
                objectName: "home-banner-thumbnail-" + index
                video: modelData
                selected: index === hero.selectedIndex
                onChosen: hero.select(index)
            }
            // qmllint enable unqualified
        }
    }
}
