import QtQuick
import Kova

// What the message bodies of a screen ask of it: the full-window viewers (pictures, PDF
// files, HTML reports, videos) and the snack bar for their notices. A screen that lists
// bubbles places one over its list (the snack bar sits at the bottom of the host) and hands
// it to each body as `MessageBody.host`; the chat screen and the favourites page share it.
//   MessageBodyHost { id: bodyHost; anchors.fill: list; imageTitle: title }
//   MessageBody { host: bodyHost; ... }
Item {
    id: host

    // The title the picture viewer shows over a message's picture (the conversation's).
    property string imageTitle: ""
    // The screen's gallery, when it has one: (messageKey, url, caption) opens the pictures
    // around the tapped one. Without it, and for a body that has no message key, a tapped
    // picture opens alone.
    property var openGallery: null
    readonly property alias viewers: viewers
    readonly property alias snackBar: snack

    // Shows `text` in the snack bar for `ms` milliseconds (4 s when not given); a new text
    // replaces the one shown.
    function showNotice(text, ms) {
        snack.show(text, ms)
    }
    function openImage(url, caption, messageKey) {
        if (host.openGallery && messageKey)
            host.openGallery(messageKey, url, caption)
        else
            viewers.openImages([url], 0, [caption], host.imageTitle)
    }
    function openPdf(path, title) {
        viewers.openPdf(path, title)
    }
    function openHtmlReport(html, title) {
        viewers.openHtml(html, title)
    }
    function openVideo(path, messageId, fileSize, fileName) {
        viewers.openVideo(path, messageId, fileSize, fileName)
    }

    ViewerSnackBar {
        id: snack
        objectName: "chatSnackBar"
        textObjectName: "chatSnackBarText"
    }

    MediaViewers {
        id: viewers
        objectName: "mediaViewers"
    }
}
