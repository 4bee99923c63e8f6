import QtQuick
import Kova

// A captioned card of the peer profile page; its content goes in `content`.
Rectangle {
    id: card
    property string caption: ""
    property string glyph: ""
    default property alias content: holder.data

    radius: 16
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.divider
    implicitHeight: header.height + holder.childrenRect.height + 40

    Row {
        id: header
        x: 16
        y: 14
        spacing: 8
        height: captionText.implicitHeight
        AppIcon {
            visible: card.glyph.length > 0
            glyph: card.glyph
            size: 18
            color: AppTheme.onSurfaceVariant
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: captionText
            text: card.caption
            textFormat: Text.PlainText
            color: AppTheme.onSurface
            font.family: AppTheme.titleSmall.family
            font.pixelSize: AppTheme.titleSmall.pixelSize
            font.weight: Font.Bold
        }
    }
    Item {
        id: holder
        x: 16
        y: header.y + header.height + 10
        width: card.width - 32
        height: childrenRect.height
    }
}
