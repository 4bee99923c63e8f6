import QtQuick
import Kova

// A titled card of a settings page; its rows go in `content`, stacked.
Rectangle {
    id: card
    property string title: ""
    default property alias content: rows.data

    radius: 16
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.divider
    implicitHeight: column.implicitHeight + 28

    Column {
        id: column
        x: 16
        y: 14
        width: card.width - 32
        spacing: 8
        Text {
            visible: card.title.length > 0
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            color: AppTheme.onSurface
            font.family: AppTheme.titleSmall.family
            font.pixelSize: AppTheme.titleSmall.pixelSize
            font.weight: Font.Bold
        }
        Column {
            id: rows
            width: parent.width
            spacing: 6
        }
    }
}
