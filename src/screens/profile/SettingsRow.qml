import QtQuick
import QtQuick.Controls
import Kova

// One row of the settings hub: a 48-px rounded tile with the icon, the title in bold with
// the subtitle under it, and a chevron; the whole row takes the tap.
ItemDelegate {
    id: row
    property string glyph: ""
    property color tileColor: "#D8DCEE"
    property color iconColor: AppTheme.onSurfaceVariant
    property string title: ""
    property string subtitle: ""

    AppIcons { id: icons }

    width: parent ? parent.width : 300
    padding: 0
    topPadding: 12
    bottomPadding: 12
    leftPadding: 16
    rightPadding: 12
    background: Rectangle { color: row.down ? AppTheme.surfaceContainer : row.hovered ? AppTheme.surfaceContainer : "transparent" }
    contentItem: Row {
        spacing: 14
        Rectangle {
            id: tile
            width: 48
            height: 48
            radius: 14
            color: row.tileColor
            anchors.verticalCenter: parent.verticalCenter
            AppIcon {
                anchors.centerIn: parent
                glyph: row.glyph
                size: 24
                color: row.iconColor
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.availableWidth - tile.width - chevron.width - 28
            spacing: 2
            Text {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.onSurface
                font.family: AppTheme.titleSmall.family
                font.pixelSize: AppTheme.titleSmall.pixelSize
                font.weight: Font.Bold
            }
            Text {
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: AppTheme.onSurfaceVariant
                font: AppTheme.bodySmall
            }
        }
        AppIcon {
            id: chevron
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue5cc"
            size: 22
            color: AppTheme.onSurfaceVariant
        }
    }
}
