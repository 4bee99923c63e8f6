import QtQuick
import QtQuick.Controls
import Kova

// The bar at the top of a settings page of its own route: the back arrow and the title.
Rectangle {
    id: bar
    property string title: ""
    signal back()

    height: AppTheme.appBarHeight
    color: AppTheme.surface
    z: 1

    AppIcons { id: barIcons }

    ToolButton {
        id: backButton
        objectName: "settingsPageBack"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        contentItem: AppIcon { glyph: barIcons.arrowBack; size: 22 }
        onClicked: bar.back()
    }
    Text {
        anchors.left: backButton.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: AppTheme.onSurface
        font.family: AppTheme.title.family
        font.pixelSize: AppTheme.title.pixelSize
        font.weight: Font.Bold
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: AppTheme.dividerThickness
        color: AppTheme.divider
    }
}
