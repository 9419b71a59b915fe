pragma Singleton
import QtQuick
import Tavik.Views

// The shared views that the watch page's side panel shows in its slots (see
// ViewSlot): the poster, a network picture, the failed-load view and the
// accent pill button. Each fills its slot, reads the slot's `args` and sends
// its one action as `activated`.
// args: poster: video (VideoInfo); picture: url (text), size (logical width);
// errorRetry: title, helpText (activated: retry); actionButton: label, icon
// (a Material Icons glyph; activated: tap).
QtObject {
    property Component poster: Component {
        PosterImage {
            property var args: ({})
            signal activated()
            anchors.fill: parent
            video: PictureViews.videoView(args.video)
        }
    }
    property Component picture: Component {
        NetworkPicture {
            id: picture
            property var args: ({})
            signal activated()
            anchors.fill: parent
            source: PictureViews.loadableUrl(args.url || "")
            decodeWidth: PictureViews.decodeWidth(picture, args.size || 0)
        }
    }
    property Component errorRetry: Component {
        ErrorRetryView {
            id: view
            property var args: ({})
            signal activated()
            anchors.fill: parent
            leftPadding: 16
            rightPadding: 16
            title: args.title || ""
            helpText: args.helpText || ""
            onRetry: view.activated()
        }
    }
    property Component actionButton: Component {
        ActionButton {
            id: button
            property var args: ({})
            signal activated()
            anchors.fill: parent
            label: args.label || ""
            icon: args.icon || ""
            onTapped: button.activated()
        }
    }
}
