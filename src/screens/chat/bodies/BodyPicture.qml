import QtQuick

// A picture cropped to cover its box, its corners rounded by painting the `backdrop` (the
// bubble's fill) over them. `status` follows the loading (Image.Null without a source);
// `pictureWidth` and `pictureHeight` give the picture's proportions.
Item {
    id: root
    property url source
    property real radius: 12
    property color backdrop: "transparent"
    readonly property int status: picture.status
    readonly property real pictureWidth: picture.implicitWidth
    readonly property real pictureHeight: picture.implicitHeight

    Image {
        id: picture
        anchors.fill: parent
        visible: status === Image.Ready
        asynchronous: true
        cache: false
        fillMode: Image.PreserveAspectCrop
        source: root.source
        sourceSize.width: 480
    }

    Canvas {
        id: corners
        anchors.fill: parent
        visible: picture.visible && root.backdrop.a > 0
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onVisibleChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = root.backdrop
            ctx.fillRule = Qt.OddEvenFill
            ctx.beginPath()
            ctx.rect(0, 0, width, height)
            ctx.roundedRect(0, 0, width, height, root.radius, root.radius)
            ctx.fill()
        }
    }
    onBackdropChanged: corners.requestPaint()
}
