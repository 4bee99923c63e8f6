import QtQuick
import Kova

// A profile's card: the cover, the 110-px avatar in a ring hanging below it, the name in
// large extra-bold type and "@<user name>".
Rectangle {
    id: card
    property string effectiveName: ""
    property string username: ""
    property string avatarUrl: ""
    property string coverUrl: ""
    property bool coverTappable: false
    property bool avatarTappable: false
    signal coverTapped()
    signal avatarTapped()

    radius: 18
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.divider
    implicitHeight: cover.height + 56 + 12 + nameText.implicitHeight + 4 + userText.implicitHeight + 20

    // The cover's top corners follow the card's; its lower corners are square.
    Item {
        id: coverBox
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 1
        height: cover.height
        clip: true
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -card.radius
            radius: card.radius
            color: "#EEF8F4"
            clip: true
            ProfileCover {
                id: cover
                objectName: "profileCover"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                url: card.coverUrl
                tappable: card.coverTappable
                onTap: card.coverTapped()
            }
        }
    }

    // The card's rounded top corners, drawn over the cover's square ones.
    Repeater {
        model: 2
        Canvas {
            required property int index
            readonly property bool mirrored: index === 1
            width: card.radius
            height: card.radius
            x: mirrored ? card.width - width : 0
            y: 0
            z: 1
            Connections {
                target: AppTheme
                function onIsDarkChanged() { requestPaint() }
            }
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const r = width
                ctx.save()
                if (mirrored) {
                    ctx.translate(r, 0)
                    ctx.scale(-1, 1)
                }
                ctx.fillStyle = AppTheme.background
                ctx.beginPath()
                ctx.moveTo(0, 0)
                ctx.lineTo(r, 0)
                ctx.arc(r, r, r, -Math.PI / 2, Math.PI, true)
                ctx.closePath()
                ctx.fill()
                ctx.strokeStyle = card.border.color
                ctx.lineWidth = card.border.width
                ctx.beginPath()
                ctx.arc(r, r, r - 0.5, -Math.PI / 2, Math.PI, true)
                ctx.stroke()
                ctx.restore()
            }
        }
    }

    Rectangle {
        id: ring
        width: 118
        height: 118
        radius: 59
        color: AppTheme.surface
        anchors.horizontalCenter: parent.horizontalCenter
        y: cover.height + 56 - height
        TappableAvatar {
            objectName: "profileAvatar"
            anchors.centerIn: parent
            name: card.effectiveName
            imageUrl: card.avatarUrl
            diameter: 110
            tappable: card.avatarTappable && card.avatarUrl.length > 0
            onTap: card.avatarTapped()
        }
    }

    Text {
        id: nameText
        objectName: "profileName"
        anchors.top: ring.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        horizontalAlignment: Text.AlignHCenter
        text: card.effectiveName
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: AppTheme.onSurface
        font.family: AppTheme.headline.family
        font.pixelSize: AppTheme.headline.pixelSize
        font.weight: Font.ExtraBold
    }
    Text {
        id: userText
        objectName: "profileUsername"
        anchors.top: nameText.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        horizontalAlignment: Text.AlignHCenter
        text: "@" + card.username
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: AppTheme.onSurfaceVariant
        font: AppTheme.body
    }
}
