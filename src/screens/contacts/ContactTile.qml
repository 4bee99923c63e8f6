import QtQuick
import QtQuick.Layouts
import Kova

// The one row of the contacts lists: avatar, name, an optional subtitle line and an
// optional trailing view. The texts come cleaned from the view-model and are shown as
// plain text. With `tappable` the whole row takes taps (`tapped`).
Item {
    id: tile
    property string title: ""
    property string subtitle: ""
    property string avatarUrl: ""
    property bool tappable: false
    default property alias trailing: trailingHolder.data
    signal tapped()

    implicitHeight: 68

    Rectangle {
        anchors.fill: parent
        color: AppTheme.onSurface
        opacity: !tile.tappable ? 0 : touch.pressed ? 0.10 : touch.containsMouse ? 0.05 : 0
    }
    MouseArea {
        id: touch
        anchors.fill: parent
        enabled: tile.tappable
        hoverEnabled: tile.tappable
        cursorShape: tile.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: tile.tapped()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 12

        Avatar {
            name: tile.title
            imageUrl: tile.avatarUrl
            diameter: 50
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "contactTileTitle"
                Layout.fillWidth: true
                text: tile.title
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: AppTheme.onSurface
                font.family: AppTheme.bodyLarge.family
                font.pixelSize: AppTheme.bodyLarge.pixelSize
                font.weight: Font.Bold
            }
            Text {
                objectName: "contactTileSubtitle"
                Layout.fillWidth: true
                visible: tile.subtitle.length > 0
                text: tile.subtitle
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Qt.rgba(AppTheme.onSurface.r, AppTheme.onSurface.g, AppTheme.onSurface.b, 0.65)
                font: AppTheme.bodySmall
            }
        }
        Row {
            id: trailingHolder
            spacing: 4
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
