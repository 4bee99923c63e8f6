import QtQuick
import QtQuick.Controls
import Kova

// A page's top bar: an optional back button, the title and, at the end, whatever the page
// puts in `trailing`.
Rectangle {
    id: bar
    property string title: ""
    property bool showBack: true
    property alias trailing: trailingSlot.data
    signal back()

    height: AppTheme.appBarHeight
    color: AppTheme.surface
    z: 1

    AppIcons { id: barIcons }

    ToolButton {
        id: backButton
        objectName: "topBarBack"
        visible: bar.showBack
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        contentItem: AppIcon { glyph: barIcons.arrowBack; size: 22 }
        onClicked: bar.back()
    }
    Text {
        objectName: "topBarTitle"
        anchors.left: bar.showBack ? backButton.right : parent.left
        anchors.leftMargin: bar.showBack ? 8 : 16
        anchors.right: trailingSlot.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: AppTheme.onSurface
        font.family: AppTheme.title.family
        font.pixelSize: AppTheme.title.pixelSize
        font.weight: Font.Bold
    }
    Row {
        id: trailingSlot
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: AppTheme.dividerThickness
        color: AppTheme.divider
    }
}
