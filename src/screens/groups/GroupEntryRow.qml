import QtQuick
import QtQuick.Controls
import Kova

// An entry of the group information page: an icon, a title with an optional subtitle and
// an optional chevron; `colour` tints the icon and the title.
Item {
    id: entry
    property string glyph: ""
    property string title: ""
    property string subtitle: ""
    property bool chevron: false
    property color colour: AppTheme.onSurface
    signal clicked()

    implicitHeight: Math.round((subtitle.length > 0 ? 64 : 52) * AppTheme.fontScale)

    AppIcons { id: entryIcons }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: entry.clicked()
    }
    Rectangle {
        anchors.fill: parent
        color: AppTheme.onSurface
        opacity: area.pressed ? 0.08 : (area.containsMouse ? 0.04 : 0)
    }
    AppIcon {
        id: leading
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        glyph: entry.glyph
        size: 22
        color: entry.colour
    }
    Column {
        anchors.left: leading.right
        anchors.leftMargin: 20
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        Text {
            width: parent.width
            text: entry.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: entry.colour
            font: AppTheme.bodyLarge
        }
        Text {
            width: parent.width
            visible: entry.subtitle.length > 0
            text: entry.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppTheme.onSurfaceVariant
            font: AppTheme.bodySmall
        }
    }
    AppIcon {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: entry.chevron
        glyph: entryIcons.chevronRight
        size: 22
        color: AppTheme.onSurfaceVariant
    }
}
