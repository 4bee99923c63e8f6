import QtQuick
import Kova

// The round avatar of a user or a group: the picture at `imageUrl` when there is one and it
// loads, otherwise the initials of `name` on a diagonal gradient derived from the name.
// `diameter` (above zero) overrides `size`. Set `tappable` to take taps (`tap`).
Item {
    id: avatar
    required property string name
    property string imageUrl: ""
    property int size: AvatarSize.Medium
    property real diameter: -1
    property bool tappable: false
    signal tap()

    readonly property real edge: AvatarStyle.edgeFor(size, diameter)
    readonly property string initials: AvatarStyle.initials(name)
    readonly property color firstColor: AvatarStyle.firstColor(name)
    readonly property color secondColor: AvatarStyle.secondColor(name)
    readonly property bool showsPicture: picture.status === Image.Ready

    implicitWidth: edge
    implicitHeight: edge
    width: edge
    height: edge

    // Loads the picture off screen; the canvas draws it clipped to the circle.
    Image {
        id: picture
        visible: false
        asynchronous: true
        source: AvatarStyle.pictureSource(avatar.imageUrl)
        sourceSize.width: Math.ceil(avatar.edge * 2)
        sourceSize.height: Math.ceil(avatar.edge * 2)
        fillMode: Image.PreserveAspectCrop
        onStatusChanged: canvas.requestPaint()
    }

    Canvas {
        id: canvas
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const e = Math.min(width, height)
            ctx.beginPath()
            ctx.arc(e / 2, e / 2, e / 2, 0, 2 * Math.PI)
            ctx.closePath()
            ctx.clip()
            if (avatar.showsPicture) {
                // Cover the square: crop the longer side around the centre.
                const iw = picture.implicitWidth, ih = picture.implicitHeight
                const scale = Math.max(e / iw, e / ih)
                const w = iw * scale, h = ih * scale
                ctx.drawImage(picture, (e - w) / 2, (e - h) / 2, w, h)
                return
            }
            const gradient = ctx.createLinearGradient(0, 0, e, e)
            gradient.addColorStop(0, avatar.firstColor)
            gradient.addColorStop(1, avatar.secondColor)
            ctx.fillStyle = gradient
            ctx.fillRect(0, 0, e, e)
        }
    }

    Text {
        objectName: "avatarInitials"
        anchors.fill: parent
        visible: !avatar.showsPicture
        text: avatar.initials
        textFormat: Text.PlainText
        color: "white"
        font.family: AppTheme.fontFamily
        font.pixelSize: AvatarStyle.initialsPixelSizeFor(avatar.size, avatar.diameter)
        font.weight: Font.DemiBold
        lineHeight: 1.0
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    // The ink of a tappable avatar.
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "black"
        opacity: touch.pressed ? 0.18 : (touch.containsMouse ? 0.08 : 0)
        visible: avatar.tappable
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        enabled: avatar.tappable
        hoverEnabled: avatar.tappable
        cursorShape: avatar.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: avatar.tap()
    }

    onEdgeChanged: canvas.requestPaint()
    onFirstColorChanged: canvas.requestPaint()
    onSecondColorChanged: canvas.requestPaint()
}
