import QtQuick
import QtCore
import Kova

// The PDF viewer on a three-page document made for the picture.
PdfViewerScreen {
    localPath: StandardPaths.writableLocation(StandardPaths.TempLocation) + "/kova-viewer-shots/relatorio.pdf"
    fileName: "relatorio.pdf"
}
