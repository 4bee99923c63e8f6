import QtQuick
import Kova

// The star and the "editada" mark before a bubble's time. BubbleParts makes them only for
// a message that shows either.
Row {
    required property BubbleFrame frame

    AppIcon {
        objectName: "bubble.star"
        visible: frame.showStar
        anchors.verticalCenter: parent.verticalCenter
        size: 13
        glyph: "\ue838" // star
        color: frame.softForeground
    }
    Text {
        objectName: "bubble.edited"
        visible: frame.showEdited
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: "editada"
        leftPadding: frame.showStar ? 4 : 0
        font: AppTheme.captionItalic
        color: frame.faintForeground
    }
}
