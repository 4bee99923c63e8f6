import QtQuick
import QtQuick.Controls
import Kova

// One call of the history: avatar, name, the outcome's icon and the server's description,
// the relative time and a chevron; missed calls in red. A tap only gives press feedback.
ItemDelegate {
    id: tile
    required property var row
    required property var glyphs

    readonly property color missedColor: "#E53935"
    readonly property color secondary: row.missed ? missedColor : AppTheme.onSurfaceVariant

    objectName: "callEntry:" + row.peer
    height: 70 + (row.lastOfDay ? 0 : 1)
    padding: 0
    background: Rectangle {
        color: tile.pressed ? AppTheme.surfaceContainerHighest : AppTheme.surface
    }

    contentItem: Item {
        Avatar {
            id: avatar
            x: 14
            y: 10
            name: tile.row.title
            diameter: 50
        }
        Column {
            anchors.left: avatar.right
            anchors.leftMargin: 12
            anchors.right: side.left
            anchors.rightMargin: 8
            anchors.verticalCenter: avatar.verticalCenter
            spacing: 2
            Text {
                objectName: "callEntryTitle"
                width: parent.width
                text: tile.row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.bodyLarge.family
                font.pixelSize: AppTheme.bodyLarge.pixelSize
                font.weight: Font.Bold
                color: tile.row.missed ? tile.missedColor : AppTheme.onSurface
            }
            Row {
                width: parent.width
                spacing: 4
                AppIcon {
                    objectName: "callEntryGlyph"
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: tile.row.glyph
                    size: 14
                    color: tile.secondary
                }
                Text {
                    width: parent.width - 18
                    text: tile.row.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: AppTheme.bodySmall.family
                    font.pixelSize: AppTheme.bodySmall.pixelSize
                    font.weight: tile.row.missed ? Font.DemiBold : Font.Normal
                    color: tile.secondary
                }
            }
        }
        Column {
            id: side
            anchors.right: parent.right
            anchors.rightMargin: 4
            y: 10
            height: 50
            width: Math.max(time.implicitWidth, 20) + 8
            Text {
                id: time
                anchors.right: parent.right
                anchors.rightMargin: 4
                text: tile.row.timeText
                textFormat: Text.PlainText
                font.family: AppTheme.caption.family
                font.pixelSize: AppTheme.caption.pixelSize
                font.weight: tile.row.missed ? Font.Bold : Font.Normal
                color: tile.secondary
            }
            Item { width: 1; height: 50 - time.implicitHeight - 20 }
            AppIcon {
                anchors.right: parent.right
                glyph: tile.glyphs.chevronRight
                size: 20
                color: AppTheme.outline
            }
        }
        Rectangle {
            visible: !tile.row.lastOfDay
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.leftMargin: 76
            anchors.right: parent.right
            height: 1
            color: AppTheme.divider
        }
    }
}
