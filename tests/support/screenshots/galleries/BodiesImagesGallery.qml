import QtQuick
import Kova

// Picture bodies, for review: server pictures (no server here: the broken-picture box), an
// image file with a caption, and an own picture not yet sent, drawn from its local file.
Rectangle {
    id: gallery
    color: AppTheme.background

    readonly property string localPicture: {
        const url = Qt.resolvedUrl("../../../../src/assets/images/kova_icon.png").toString()
        return url.startsWith("file://") ? decodeURIComponent(url.substring(7)) : url
    }

    Flow {
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8

        BodySample { body.msgType: "image"; body.messageId: 3; body.caption: "Foto da obra |gid:12" }
        BodySample { own: true; body.msgType: "image"; body.messageId: -4; body.localPath: gallery.localPicture; body.body: "IMG_2041.JPG" }
        BodySample { body.msgType: "file"; body.messageId: 15; body.fileName: "planta.png"; body.fileMime: "image/png"; body.caption: "Planta baixa, versão 2" }
    }
}
