import QtQuick
import Kova

// Stands in for a screen whose view comes with a later part of the program.
Rectangle {
    id: placeholder
    objectName: "placeholder:" + screenName
    property string screenName: ""
    property string routeKey: ""
    property var routeArguments: ({})
    property string routeLocation: ""
    property var navigation: null

    color: AppTheme.background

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
            font.family: AppTheme.fontFamily
            font.pixelSize: Math.round(18 * AppTheme.fontScale)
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
            font.family: AppTheme.fontFamily
            font.pixelSize: Math.round(13 * AppTheme.fontScale)
        }
    }
}
