import QtQuick
import Kova

// A picture body: an own picture not yet on the server from its local file (not tappable),
// a server picture (a tap opens it), or a plain picture icon when there is no address (an
// own picture not yet on the server whose file is gone: nothing is asked of the server for
// it before its upload has finished); the caption under it.
Column {
    id: root
    required property MessageBodyContent info
    property color foreground: AppTheme.onSurface
    property color backdrop: "transparent"
    property var mentions: ({})
    property real maxWidth: 494
    signal notice(string text)
    signal opened(string url, string caption)

    AppIcons { id: icons }

    spacing: 6
    readonly property bool local: info.localImageUrl.toString().length > 0
    readonly property bool remote: !local && info.imageUrl.length > 0
    readonly property real pictureWidth: Math.min(240, maxWidth)
    // no usable address (Null) draws like a picture that failed to load
    readonly property bool broken: picture.status === Image.Error || picture.status === Image.Null

    Item {
        id: frame
        objectName: "messageBody.picture"
        width: root.local || root.remote ? root.pictureWidth : 40
        height: {
            if (!root.local && !root.remote)
                return 40
            if (picture.status === Image.Ready)
                return Math.min(300, frame.width * picture.pictureHeight / picture.pictureWidth)
            return root.broken ? 160 : 240
        }

        AppIcon {
            visible: !root.local && !root.remote
            anchors.centerIn: parent
            glyph: icons.image
            size: 32
            color: Qt.rgba(root.foreground.r, root.foreground.g, root.foreground.b, 0.85)
        }

        BodyPicture {
            id: picture
            objectName: "messageBody.image"
            anchors.fill: parent
            visible: root.local || root.remote
            radius: 12
            backdrop: root.backdrop
            source: root.local ? root.info.localImageUrl : (root.remote ? AuthImageSource.of(root.info.imageUrl) : "")
        }

        Rectangle {
            // placeholder while loading, broken-image box on failure
            anchors.fill: parent
            visible: (root.local || root.remote) && picture.status !== Image.Ready
            radius: 12
            color: Qt.rgba(root.foreground.r, root.foreground.g, root.foreground.b, 0.08)
            BusyRing {
                anchors.centerIn: parent
                visible: picture.status === Image.Loading
                size: 24
                stroke: 2
                color: Qt.rgba(root.foreground.r, root.foreground.g, root.foreground.b, 0.6)
            }
            AppIcon {
                objectName: "messageBody.brokenImage"
                anchors.centerIn: parent
                visible: root.broken
                glyph: icons.brokenImage
                size: 28
                color: Qt.rgba(root.foreground.r, root.foreground.g, root.foreground.b, 0.7)
            }
        }

        TapHandler {
            enabled: root.remote
            onTapped: root.opened(root.info.imageUrl, root.info.imageCaption)
        }
        HoverHandler {
            enabled: root.remote
            cursorShape: Qt.PointingHandCursor
        }
    }

    VortelText {
        objectName: "messageBody.caption"
        visible: root.info.imageCaption.length > 0
        width: root.pictureWidth
        text: root.info.imageCaption
        linkify: true
        font: AppTheme.bodyLarge
        color: root.foreground
        mentions: root.mentions
        onNotice: text => root.notice(text)
    }
}
