import QtQuick
import QtMultimedia
import Kova

// One video picture of the call screen: the view-model's `source` stream, scaled to cover,
// mirrored for the user's own camera.
Item {
    id: view
    required property var viewModel
    property string source: ""
    property bool mirrored: false

    clip: true

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
        transform: Scale {
            origin.x: output.width / 2
            xScale: view.mirrored ? -1 : 1
        }
    }
    CallVideoFeed {
        viewModel: view.viewModel
        source: view.source
        videoSink: output.videoSink
    }
}
