import QtQuick
import Kova

// A file body: for a video the poster (its thumbnail or a dark box, a play circle), then
// the kind icon, the name and size, the actions when the server holds the file (PDF: "Ver";
// HTML: "Expandir"; every file: "Baixar", or "Reproduzir" for a video), and the caption.
Column {
    id: root
    required property MessageBodyContent info
    property color foreground: AppTheme.onSurface
    property color backdrop: "transparent"
    property var mentions: ({})
    property var messageId
    property var fileName
    property var fileMime
    property var fileSize
    property bool videoPlayerEnabled: false
    property real maxWidth: 494
    // as wide as the file row or the buttons need, at least the poster's 240, at most maxWidth
    readonly property real bodyWidth: Math.min(maxWidth, Math.max(240, fileRow.naturalWidth))
    readonly property alias actions: actions

    signal notice(string text)
    signal pdfRequested(string path, string title)
    signal htmlRequested(string html, string title)
    signal videoRequested(string path, var messageId, var fileSize, string fileName)

    AppIcons { id: icons }

    FileBodyActions {
        id: actions
        messageId: root.messageId
        fileName: root.fileName
        fileMime: root.fileMime
        fileSize: root.fileSize
        onNotice: text => root.notice(text)
        onPdfRequested: (path, title) => root.pdfRequested(path, title)
        onHtmlRequested: (html, title) => root.htmlRequested(html, title)
        onVideoRequested: (path, id, size, name) => root.videoRequested(path, id, size, name)
    }

    // The poster: the in-app player when the screen offers it, else the system's application.
    function play() {
        if (root.videoPlayerEnabled)
            actions.watch()
        else
            actions.download()
    }

    readonly property bool idle: actions.busyAction.length === 0
    spacing: 0

    Item {
        id: poster
        objectName: "messageBody.videoPoster"
        visible: root.info.isVideo
        width: 240
        height: visible ? 141 : 0 // 135 and 6 below

        Rectangle {
            width: 240
            height: 135
            radius: 12
            color: Qt.rgba(0, 0, 0, 0.55)
            BodyPicture {
                id: thumb
                objectName: "video_thumb"
                anchors.fill: parent
                radius: 12
                backdrop: root.backdrop
                visible: status === Image.Ready
                source: root.info.videoThumbUrl.length > 0 ? AuthImageSource.of(root.info.videoThumbUrl) : ""
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                visible: thumb.visible
                color: Qt.rgba(0, 0, 0, 0.25)
            }
            Rectangle {
                anchors.centerIn: parent
                width: 54
                height: 54
                radius: 27
                color: Qt.rgba(1, 1, 1, 0.85)
                AppIcon {
                    anchors.centerIn: parent
                    visible: actions.busyAction !== "video"
                    glyph: icons.playArrow
                    size: 38
                    color: Qt.rgba(0, 0, 0, 0.87)
                }
                BusyRing {
                    anchors.fill: parent
                    anchors.margins: 15
                    visible: actions.busyAction === "video"
                    stroke: 2.5
                    color: Qt.rgba(0, 0, 0, 0.87)
                }
            }
            TapHandler {
                enabled: root.info.hasServerId && root.idle
                onTapped: root.play()
            }
            HoverHandler {
                enabled: root.info.hasServerId && root.idle
                cursorShape: Qt.PointingHandCursor
            }
        }
    }

    Row {
        id: fileRow
        readonly property real naturalWidth: 34 + Math.max(nameText.implicitWidth, sizeText.implicitWidth)
        spacing: 6
        width: root.bodyWidth
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.info.fileIcon === "pdf" ? icons.pictureAsPdf
                 : root.info.fileIcon === "html" ? icons.description
                 : root.info.fileIcon === "video" ? icons.movie
                 : icons.insertDriveFile
            size: 28
            color: root.foreground
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: root.bodyWidth - 34
            Text {
                id: nameText
                objectName: "messageBody.fileName"
                width: parent.width
                text: root.info.fileTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: AppTheme.bodyLarge
                color: root.foreground
            }
            Text {
                id: sizeText
                objectName: "messageBody.fileSize"
                visible: text.length > 0
                text: root.info.sizeLabel
                textFormat: Text.PlainText
                font: AppTheme.label
                color: Qt.rgba(root.foreground.r, root.foreground.g, root.foreground.b, 0.7)
            }
        }
    }

    Item {
        visible: root.info.hasServerId
        width: 1
        height: visible ? 8 : 0
    }

    Flow {
        id: buttons
        visible: root.info.hasServerId
        width: root.bodyWidth
        spacing: 8

        BodyActionButton {
            objectName: "messageBody.view"
            visible: root.info.isPdf
            text: "Ver"
            glyph: icons.visibility
            foreground: root.foreground
            busy: actions.busyAction === "view"
            enabled: root.idle
            onClicked: actions.view()
        }
        BodyActionButton {
            objectName: "messageBody.expand"
            visible: root.info.isHtml
            text: "Expandir"
            glyph: icons.openInFull
            foreground: root.foreground
            busy: actions.busyAction === "html"
            enabled: root.idle
            onClicked: actions.viewHtml()
        }
        BodyActionButton {
            objectName: "messageBody.download"
            text: root.info.isVideo ? "Reproduzir" : "Baixar"
            glyph: root.info.isVideo ? icons.playCircle : icons.download
            primary: !root.info.isPdf && !root.info.isHtml
            foreground: root.foreground
            busy: actions.busyAction === "download"
            enabled: root.idle
            // "Reproduzir" always hands the video to the system's application
            onClicked: actions.download()
        }
    }

    Item {
        visible: root.info.fileCaption.length > 0
        width: 1
        height: visible ? 6 : 0
    }

    VortelText {
        objectName: "messageBody.fileCaption"
        visible: root.info.fileCaption.length > 0
        width: root.bodyWidth
        text: root.info.fileCaption
        linkify: true
        font: AppTheme.bodyLarge
        color: root.foreground
        mentions: root.mentions
        onNotice: text => root.notice(text)
    }
}
