import QtQuick
import Kova

// The video player when the engine refuses the file: "Baixar de novo" and "Abrir com outro app".
VideoPlayerScreen {
    localPath: "/tmp/kova-viewer-shots/passeio.mp4"
    fileName: "passeio de bicicleta.mp4"
    messageId: 81
    fileSize: 1843200
}
