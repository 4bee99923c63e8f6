import QtQuick
import QtMultimedia
import Kova

// One video picture of the call screen: the view-model's `source` stream, scaled to cover,
// mirrored for the user's own camera. Where Qt Quick renders in software the frames are
// painted instead of handed to VideoOutput, which draws nothing there.
Item {
    id: view
    required property var viewModel
    property string source: ""
    property bool mirrored: false

    readonly property bool software: GraphicsInfo.api === GraphicsInfo.Software

    clip: true

    Loader {
        id: picture
        anchors.fill: parent
        sourceComponent: view.software ? paintedPicture : videoOutput
        transform: Scale {
            origin.x: view.width / 2
            xScale: view.mirrored ? -1 : 1
        }
    }
    Component {
        id: videoOutput
        VideoOutput { fillMode: VideoOutput.PreserveAspectCrop }
    }
    Component {
        id: paintedPicture
        VideoPicture {}
    }
    CallVideoFeed {
        viewModel: view.viewModel
        source: view.source
        videoSink: picture.item ? picture.item.videoSink : null
    }
}
