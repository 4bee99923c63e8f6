import QtQuick
import QtQuick.Controls
import Kova

// The bar over a viewer: a close button, the title on one line, and the actions given as
// children of `actions`.
Rectangle {
    id: bar
    property string title: ""
    property color foreground: "white"
    property string titleKey: "viewerTitle"
    default property alias actions: actionRow.data
    signal closeClicked()

    AppIcons { id: icons }

    height: 56
    ToolButton {
        id: closeButton
        objectName: "viewerClose"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        contentItem: AppIcon { glyph: icons.close; size: 24; color: bar.foreground }
        onClicked: bar.closeClicked()
    }
    Text {
        objectName: bar.titleKey
        anchors.left: closeButton.right
        anchors.leftMargin: 8
        anchors.right: actionRow.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: bar.foreground
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
        font.weight: Font.Medium
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
}
