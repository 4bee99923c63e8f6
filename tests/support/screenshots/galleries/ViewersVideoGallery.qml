import QtQuick
import Kova

// The video player while a video plays, its controls shown.
VideoPlayerScreen {
    localPath: "/tmp/kova-viewer-shots/passeio.mp4"
    fileName: "passeio de bicicleta.mp4"
    messageId: 81
    fileSize: 1843200
}
