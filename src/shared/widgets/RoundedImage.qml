import QtQuick

// A picture cropped to fill a square, with rounded corners.
Canvas {
    id: canvas
    property url source
    property real size: 48
    property real radius: 10

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    onSourceChanged: if (source.toString().length > 0) loadImage(source)
    Component.onCompleted: if (source.toString().length > 0) loadImage(source)
    onImageLoaded: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        if (!isImageLoaded(source))
            return
        ctx.beginPath()
        ctx.roundedRect(0, 0, width, height, radius, radius)
        ctx.clip()
        ctx.drawImage(source, 0, 0, width, height)
    }
}
