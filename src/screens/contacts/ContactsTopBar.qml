import QtQuick
import QtQuick.Controls
import Kova

// The title bar of the contacts pages, with a back arrow when `canGoBack`.
Rectangle {
    id: bar
    property string title: ""
    property bool canGoBack: false
    signal back()

    implicitHeight: AppTheme.appBarHeight
    color: AppTheme.surface

    AppIcons { id: icons }

    ToolButton {
        id: backButton
        objectName: "contactsBack"
        visible: bar.canGoBack
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        contentItem: AppIcon { glyph: icons.arrowBack; size: 24; color: AppTheme.onSurface }
        onClicked: bar.back()
    }
    Text {
        anchors.left: backButton.visible ? backButton.right : parent.left
        anchors.leftMargin: backButton.visible ? 4 : 16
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
        height: 1
        color: AppTheme.divider
    }
}
