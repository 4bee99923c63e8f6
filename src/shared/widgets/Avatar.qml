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
    readonly property url pictureSource: AvatarStyle.pictureSource(imageUrl)
    readonly property bool showsPicture: pictureLayer.item !== null && pictureLayer.item.ready

    implicitWidth: edge
    implicitHeight: edge
    width: edge
    height: edge

    // The initials' disc: a circle with a top-to-bottom gradient over the colour range the
    // name's corner-to-corner gradient shows inside a circle. Not turned: a turned rounded
    // rectangle loses its smooth edge in the software renderer. (Lists show many avatars:
    // this costs no painting of its own.)
    Rectangle {
        anchors.centerIn: parent
        width: avatar.edge
        height: avatar.edge
        radius: avatar.edge / 2
        visible: !avatar.showsPicture
        gradient: Gradient {
            GradientStop { position: 0; color: AvatarStyle.gradientColor(avatar.name, 0.1464) }
            GradientStop { position: 1; color: AvatarStyle.gradientColor(avatar.name, 0.8536) }
        }
    }

    // A picture: loaded off screen, then drawn clipped to the circle. Made only when the
    // avatar has an address to load.
    Loader {
        id: pictureLayer
        anchors.fill: parent
        active: avatar.pictureSource.toString() !== ""
        sourceComponent: Canvas {
            id: canvas
            readonly property bool ready: picture.status === Image.Ready
            visible: ready

            Image {
                id: picture
                visible: false
                asynchronous: true
                source: avatar.pictureSource
                sourceSize.width: Math.ceil(avatar.edge * 2)
                sourceSize.height: Math.ceil(avatar.edge * 2)
                fillMode: Image.PreserveAspectCrop
                onStatusChanged: canvas.requestPaint()
            }

            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                if (!ready)
                    return
                const e = Math.min(width, height)
                ctx.beginPath()
                ctx.arc(e / 2, e / 2, e / 2, 0, 2 * Math.PI)
                ctx.closePath()
                ctx.clip()
                // Cover the square: crop the longer side around the centre.
                const iw = picture.implicitWidth, ih = picture.implicitHeight
                const scale = Math.max(e / iw, e / ih)
                const w = iw * scale, h = ih * scale
                ctx.drawImage(picture, (e - w) / 2, (e - h) / 2, w, h)
            }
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

    // The ink and the taps of a tappable avatar (made only for one).
    Loader {
        anchors.fill: parent
        active: avatar.tappable
        sourceComponent: Item {
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "black"
                opacity: touch.pressed ? 0.18 : (touch.containsMouse ? 0.08 : 0)
            }

            MouseArea {
                id: touch
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: avatar.tap()
            }
        }
    }
}
