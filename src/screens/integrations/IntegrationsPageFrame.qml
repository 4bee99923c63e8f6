import QtQuick
import QtQuick.Controls
import Kova

// A page of the integrations panel: a bar with the way back and the page's title above
// its content.
Item {
    id: frame
    property string title: ""
    property bool canGoBack: true
    default property alias content: body.data
    signal back()

    AppIcons { id: icons }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }
    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: AppTheme.appBarHeight
        color: AppTheme.surface
        ToolButton {
            id: backButton
            objectName: "integrations.back"
            visible: frame.canGoBack
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { glyph: icons.arrowBack; size: 24 }
            onClicked: frame.back()
        }
        Text {
            anchors.left: frame.canGoBack ? backButton.right : parent.left
            anchors.leftMargin: frame.canGoBack ? 4 : 16
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: frame.title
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
    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
