import QtQuick
import QtQuick.Controls
import Kova

// A compact underlined text link in the primary colour.
AbstractButton {
    id: link
    property string label: ""
    text: label
    hoverEnabled: true
    padding: 6
    contentItem: Text {
        text: link.label
        textFormat: Text.PlainText
        font.family: AppTheme.body.family
        font.pixelSize: AppTheme.body.pixelSize
        font.weight: Font.Bold
        font.underline: true
        color: AppTheme.primary
        opacity: link.enabled ? 1.0 : 0.45
    }
    background: Item {}
    HoverHandler { cursorShape: link.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
