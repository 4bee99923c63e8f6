import QtQuick
import Kova

// The round avatar of a user or a group: the picture at `imageUrl` once it has loaded,
// otherwise (while it loads, when it fails, when there is none) the initials of `name` on a
// diagonal gradient derived from the name. `diameter` (above zero) overrides `size`. Set
// `tappable` to take taps (`tap`).
//
// The picture comes from the "kova-avatar" image provider already cut to a circle, so both
// renderers draw it as a plain image, and the engine's picture cache gives a picture that
// was shown before at once, from the avatar's first frame.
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
    readonly property bool showsPicture: picture.status === Image.Ready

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

    // The picture, shown only once it is there: nothing of it is drawn while it loads or
    // after it failed. Without an address no load starts.
    Image {
        id: picture
        objectName: "avatarPicture"
        anchors.fill: parent
        visible: avatar.showsPicture
        asynchronous: true
        smooth: true
        source: avatar.pictureSource
        sourceSize.width: Math.ceil(avatar.edge * 2)
        sourceSize.height: Math.ceil(avatar.edge * 2)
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
