import QtQuick
import QtCore
import Kova

// The preview before sending: a picture full screen (desktop) beside a file as a bottom
// sheet (narrow), both with the draft as their caption.
Rectangle {
    id: gallery
    color: AppTheme.background
    readonly property string folder: StandardPaths.writableLocation(StandardPaths.TempLocation) + "/kova-viewer-shots" // a file: URL
    readonly property bool wide: width > 700

    Rectangle {
        id: full
        width: gallery.wide ? parent.width * 0.6 - 8 : parent.width
        height: gallery.wide ? parent.height : parent.height * 0.55
        color: AppTheme.surface
        PastePreviewContent {
            anchors.fill: parent
            fullScreen: true
            title: "Enviar imagem"
            isImage: true
            imageUrl: gallery.folder + "/praia.png"
            initialCaption: "Fotos do fim de semana"
        }
    }
    Rectangle {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: gallery.wide ? parent.width * 0.4 - 8 : parent.width
        height: sheet.implicitHeight + 16
        radius: 20
        color: AppTheme.surfaceContainer
        Rectangle {
            anchors.top: parent.top
            anchors.topMargin: 8
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 4
            radius: 2
            color: AppTheme.outline
        }
        PastePreviewContent {
            id: sheet
            y: 16
            width: parent.width
            height: implicitHeight
            fullScreen: false
            title: "Enviar arquivo"
            fileName: "Relatório de vendas — terceiro trimestre de 2026 (versão final revisada).pdf"
            sizeText: "1.5 MB"
            initialCaption: "Segue o relatório"
        }
    }
}
