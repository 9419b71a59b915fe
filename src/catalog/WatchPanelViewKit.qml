import QtQuick
import Tavik.Catalog
import Tavik.Views

// The catalogue's and the shell's views that the watch page's side panel
// shows in its slots: the poster, a network picture, the failed-load view
// and the accent pill button. Each fills its slot, reads the slot's `args`
// and sends its one action as `activated`.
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
