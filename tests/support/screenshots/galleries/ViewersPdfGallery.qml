import QtQuick
import QtCore
import Kova

// The PDF viewer on a three-page document made for the picture.
PdfViewerScreen {
    localPath: String(StandardPaths.writableLocation(StandardPaths.TempLocation)).replace(/^file:\/\//, "") + "/kova-viewer-shots/relatorio.pdf"
    fileName: "relatorio.pdf"
}
