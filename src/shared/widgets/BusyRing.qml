import QtQuick

// A small spinning progress ring. With `fraction` between 0 and 1 it shows that share of
// the circle instead of spinning.
Item {
    id: ring
    property real size: 20
    property real stroke: 2
    property color color: "white"
    property bool running: visible
    property real fraction: -1 // below 0: endless

    implicitWidth: size
    implicitHeight: size

    Canvas {
        id: canvas
        anchors.fill: parent
        property real start: 0
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = ring.stroke
            ctx.strokeStyle = ring.color
            ctx.lineCap = "round"
            const r = (Math.min(width, height) - ring.stroke) / 2
            const sweep = ring.fraction >= 0 ? Math.max(0.001, Math.min(1, ring.fraction)) * 2 * Math.PI : 1.5 * Math.PI
            const from = ring.fraction >= 0 ? -Math.PI / 2 : start
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, from, from + sweep)
            ctx.stroke()
        }
        NumberAnimation on start {
            running: ring.running && ring.fraction < 0
            from: 0
            to: 2 * Math.PI
            duration: 900
            loops: Animation.Infinite
        }
        onStartChanged: requestPaint()
    }
    onFractionChanged: canvas.requestPaint()
    onColorChanged: canvas.requestPaint()
}
