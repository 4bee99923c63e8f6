import QtQuick
import Kova

// The camera page: a photo about to be taken, a video recording at 0:07, and no camera.
// Side by side on a desktop, one above the other on a narrow window.
Rectangle {
    id: gallery
    color: AppTheme.background
    readonly property bool wide: width > 700
    required property var captures

    Grid {
        anchors.fill: parent
        columns: gallery.wide ? 3 : 1
        spacing: 8
        Repeater {
            model: gallery.captures
            Item {
                id: cell
                required property var modelData
                width: gallery.wide ? (gallery.width - 16) / 3 : gallery.width
                height: gallery.wide ? gallery.height : (gallery.height - 16) / 3
                clip: true
                CameraCapturePage { capture: cell.modelData }
            }
        }
    }
}
