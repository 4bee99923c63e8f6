import QtQuick
import QtQuick.Controls
import Kova
import Kova.Pdf

// A downloaded PDF, checked on disk first, its pages one under the other on a dark
// background with the page counter in the bar; an error page offers to check and open it
// again or to open it with the system's application.
// QtPdf comes with the import of Kova.Pdf, so only a Loader reads this file, when a PDF is
// first opened (MediaViewers).
Rectangle {
    id: screen
    property string localPath: ""
    property string fileName: ""
    signal closeRequested()

    objectName: "pdfViewerScreen"
    color: "#1E1E1E"
    focus: true
    Keys.onEscapePressed: event => { event.accepted = true; screen.closeRequested() }

    AppIcons { id: icons }

    PdfViewerModel {
        id: vm
        localPath: screen.localPath
        fileName: screen.fileName
        onNotice: text => snack.show(text)
    }

    ViewerTopBar {
        id: bar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        z: 2
        title: vm.displayTitle
        titleKey: "pdf_viewer_title"
        color: AppTheme.surface
        foreground: AppTheme.onSurface
        onCloseClicked: screen.closeRequested()
        Text {
            objectName: "pdf_viewer_counter"
            visible: text.length > 0
            text: vm.pageCounter
            textFormat: Text.PlainText
            color: AppTheme.onSurface
            font: AppTheme.label
        }
    }

    Item {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        ViewerErrorBody {
            anchors.fill: parent
            visible: vm.errorText.length > 0
            glyph: icons.pictureAsPdf
            text: vm.errorText
            detail: vm.errorDetail
            retryOffered: !vm.deleted
            retryKey: "pdf_viewer_tentar_de_novo"
            openKey: "pdf_viewer_abrir_no_sistema"
            onRetry: vm.retry()
            onOpenWithSystem: vm.openWithSystem()
        }

        BusyIndicator {
            anchors.centerIn: parent
            visible: vm.errorText.length === 0 && vm.loading
            running: visible
        }

        // The pages one under the other, each drawn on the UI thread as it comes into view.
        ListView {
            id: pages
            objectName: "pdf_viewer_pages"
            anchors.fill: parent
            visible: vm.errorText.length === 0 && !vm.loading && vm.pageCount > 0
            model: visible ? vm.pageCount : 0
            spacing: 12
            clip: true
            topMargin: 12
            bottomMargin: 12
            cacheBuffer: 0
            ScrollBar.vertical: ScrollBar {}
            readonly property real pageWidth: Math.max(100, Math.min(width - 24, 900))
            onContentYChanged: {
                const at = indexAt(width / 2, contentY + height / 3)
                if (at >= 0)
                    vm.currentPage = at + 1
            }
            delegate: Item {
                id: paper
                required property int index
                width: pages.width
                height: pageImage.height
                Rectangle {
                    anchors.fill: pageImage
                    color: "white"
                }
                Image {
                    id: pageImage
                    objectName: "pdf_viewer_page"
                    source: vm.pagePrefix.length > 0 ? vm.pagePrefix + paper.index : ""
                    asynchronous: false
                    cache: false
                    x: (paper.width - width) / 2
                    width: pages.pageWidth
                    height: width * vm.pageAspect(paper.index)
                    sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
                    fillMode: Image.PreserveAspectFit
                    onStatusChanged: if (status === Image.Error) vm.renderFailed("render")
                }
            }
        }
    }

    ViewerSnackBar { id: snack }
}
