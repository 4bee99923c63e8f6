import QtQuick
import Kova

// Stands in for a screen whose view comes with a later part of the program.
RoutedScreen {
    id: placeholder
    objectName: "placeholder:" + screenName
    property string screenName: ""

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        spacing: 6
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: placeholder.screenName
            textFormat: Text.PlainText
            color: AppTheme.onSurface
            font.family: AppTheme.title.family
            font.pixelSize: AppTheme.title.pixelSize
            font.weight: Font.Bold
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: placeholder.routeLocation.length > 0
            text: placeholder.routeLocation
            textFormat: Text.PlainText
            color: AppTheme.onSurfaceVariant
            font: AppTheme.bodySmall
        }
    }
}
