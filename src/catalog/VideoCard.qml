import QtQuick
import Tavik.Catalog
import Tavik.Views

// A title in a catalogue grid: the poster card, swapped at once for the
// hover card of the same size while the pointer is over it.
Item {
    id: card
    property videoView video
    property string keyPrefix: "video-card-"
    // The card's only state of its own.
    property bool hovered: false
    signal tapped()

    objectName: card.keyPrefix + card.video.id
    implicitHeight: CatalogViews.cardHeight(width)
    height: implicitHeight

    VideoCardContent {
        anchors.fill: parent
        visible: !card.hovered
        video: card.video
        posterWidth: Math.max(0, card.width - 20)
        posterHeight: CatalogViews.posterHeight(card.width)
    }
    // Made the first time the pointer comes over the card (most cards of a
    // grid never are), then kept.
    Loader {
        id: hoverFace
        anchors.fill: parent
        active: false
        visible: card.hovered
        // The hover card sees this file's ids; the 6.4 lint cannot tell.
        // qmllint disable unqualified
        sourceComponent: VideoHoverCard {
            active: card.hovered
            video: card.video
            posterHeight: CatalogViews.hoverPosterHeight(card.width)
        }
        // qmllint enable unqualified
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: {
            card.hovered = hovered
            if (hovered)
                hoverFace.active = true
        }
    }
    TapHandler {
        onTapped: card.tapped()
    }
}
