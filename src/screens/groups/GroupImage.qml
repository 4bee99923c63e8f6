import QtQuick
import Kova

// A group picture, cropped to cover the item and clipped to rounded corners (a circle
// when `radius` is half the width). Server pictures load through the session's
// cookie-scoped image provider; `localSource` (a picked file) wins over `url`. Until a
// picture is ready the item shows its children (the placeholder).
Item {
    id: frame
    property string url: ""
    property string localSource: ""
    property real radius: 0
    readonly property bool ready: picture.status === Image.Ready

    Image {
        id: picture
        visible: false
        asynchronous: true
        cache: false
        fillMode: Image.PreserveAspectCrop
        source: frame.localSource.length > 0 ? frame.localSource
                : (frame.url.length > 0 ? AuthImageSource.of(frame.url) : "")
        sourceSize.width: Math.ceil(frame.width * 2)
        sourceSize.height: Math.ceil(frame.height * 2)
        onStatusChanged: canvas.requestPaint()
    }
    Canvas {
        id: canvas
        anchors.fill: parent
        z: 1
        visible: frame.ready
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (!frame.ready)
                return
            ctx.beginPath()
            ctx.roundedRect(0, 0, width, height, frame.radius, frame.radius)
            ctx.closePath()
            ctx.clip()
            const iw = picture.implicitWidth, ih = picture.implicitHeight
            const scale = Math.max(width / iw, height / ih)
            const w = iw * scale, h = ih * scale
            ctx.drawImage(picture, (width - w) / 2, (height - h) / 2, w, h)
        }
    }
}
