import QtQuick
import Kova

// The picture viewer over a chat (drawn through), on the first of two pictures with a
// caption.
Rectangle {
    color: AppTheme.background
    MessageBodyContent { id: first; messageId: 1; msgType: "image" }
    MessageBodyContent { id: second; messageId: 2; msgType: "image" }
    Text {
        x: 24
        y: 80
        text: "Conversa por baixo do visualizador"
        textFormat: Text.PlainText
        color: AppTheme.onSurface
        font: AppTheme.title
    }
    ImageViewer {
        anchors.fill: parent
        urls: [first.imageUrl, second.imageUrl]
        captions: ["Praia do Forte, domingo de manhã", ""]
        initialIndex: 0
    }
}
