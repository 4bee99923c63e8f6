import QtQuick
import QtQuick.Controls
import QtQuick.Pdf
import Kova

// A downloaded PDF, checked on disk first, its pages one under the other on a dark
// background with the page counter in the bar; an error page offers to check and open it
// again or to open it with the system's application.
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
        id: model
        localPath: screen.localPath
        fileName: screen.fileName
        onNotice: text => snack.show(text)
    }

    PdfDocument {
        id: document
        source: model.source
        onStatusChanged: {
            if (status === PdfDocument.Ready)
                model.documentLoaded(pageCount)
            else if (status === PdfDocument.Error)
                model.documentFailed(error)
        }
    }

    ViewerTopBar {
        id: bar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        z: 2
        title: model.displayTitle
        titleKey: "pdf_viewer_title"
        color: AppTheme.surface
        foreground: AppTheme.onSurface
        onCloseClicked: screen.closeRequested()
        Text {
            objectName: "pdf_viewer_counter"
            visible: text.length > 0
            text: model.pageCounter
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
            visible: model.errorText.length > 0
            glyph: icons.pictureAsPdf
            text: model.errorText
            detail: model.errorDetail
            retryOffered: !model.deleted
            retryKey: "pdf_viewer_tentar_de_novo"
            openKey: "pdf_viewer_abrir_no_sistema"
            onRetry: model.retry()
            onOpenWithSystem: model.openWithSystem()
        }

        BusyIndicator {
            anchors.centerIn: parent
            visible: model.errorText.length === 0 && model.loading
            running: visible
        }

        Loader {
            id: pages
            anchors.fill: parent
            active: model.errorText.length === 0 && !model.loading && document.status === PdfDocument.Ready
            sourceComponent: PdfMultiPageView {
                objectName: "pdf_viewer_pages"
                document: document
                onCurrentPageChanged: model.currentPage = currentPage + 1
                onCurrentPageRenderingStatusChanged: {
                    if (currentPageRenderingStatus === Image.Error)
                        model.renderFailed("")
                }
            }
        }
    }

    ViewerSnackBar { id: snack }
}
