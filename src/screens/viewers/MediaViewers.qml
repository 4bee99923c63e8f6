import QtQuick
import QtQuick.Controls
import Kova

// The full-screen viewers a screen opens over the whole window: pictures, PDF files, HTML
// reports and videos. One viewer at a time; each closes by its own close button or Escape.
//   MediaViewers { id: viewers }
//   viewers.openImages([url], 0, [caption], chatTitle)
//   viewers.openPdf(path, fileName); viewers.openHtml(html, title)
//   viewers.openVideo(path, messageId, fileSize, fileName)
Item {
    id: host
    readonly property bool showing: popup.opened
    signal closed()

    function openImages(urls, initialIndex, captions, title) {
        if (!urls || urls.length === 0)
            return
        show("ImageViewer.qml", {
            "urls": urls,
            "initialIndex": initialIndex || 0,
            "captions": captions || [],
            "title": title === undefined || title === null ? undefined : title
        }, true)
    }
    function openPdf(path, fileName) {
        show("PdfViewerScreen.qml", {"localPath": path, "fileName": fileName || ""}, false)
    }
    function openHtml(html, title) {
        show("HtmlViewerScreen.qml", {"html": html, "title": title || ""}, false)
    }
    function openVideo(path, messageId, fileSize, fileName) {
        show("VideoPlayerScreen.qml", {
            "localPath": path,
            "messageId": messageId || 0,
            "fileSize": fileSize === undefined ? null : fileSize,
            "fileName": fileName || ""
        }, false)
    }
    function close() { popup.close() }

    function show(file, properties, seeThrough) {
        popup.seeThrough = seeThrough
        loader.setSource(Qt.resolvedUrl(file), properties)
        popup.open()
    }

    Popup {
        id: popup
        objectName: "mediaViewerPopup"
        property bool seeThrough: false
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        modal: true
        dim: false
        focus: true
        closePolicy: Popup.NoAutoClose
        padding: 0
        background: Item {}
        enter: null
        exit: null
        contentItem: Loader {
            id: loader
            objectName: "mediaViewerLoader"
            focus: true
            onLoaded: item.forceActiveFocus()
        }
        onClosed: {
            loader.source = ""
            host.closed()
        }
        Connections {
            target: loader.item
            ignoreUnknownSignals: true
            function onCloseRequested() { popup.close() }
        }
    }
}
