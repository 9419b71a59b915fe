import QtQuick
import Tavik.Watch

// The title bar as the page's target names it.
WatchTitleBar {
    videoName: controller.target.video.name
    part: controller.target.part
}
