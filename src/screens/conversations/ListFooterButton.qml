import QtQuick
import QtQuick.Controls
import Kova

// "Adicionar conversas a esta lista": the custom-list footer of the conversation list.
AbstractButton {
    id: button
    objectName: "addToListFooter"
    implicitHeight: 40
    implicitWidth: row.implicitWidth + 24
    hoverEnabled: true
    opacity: enabled ? 1 : 0.5
    background: Rectangle {
        radius: 20
        color: button.hovered ? AppTheme.surfaceContainerHighest : "transparent"
    }
    ConversationIcons { id: icons }
    contentItem: Row {
        id: row
        leftPadding: 12
        spacing: 8
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: icons.playlistAdd
            size: 20
            color: "#20A078"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Adicionar conversas a esta lista"
            textFormat: Text.PlainText
            color: "#20A078"
            font.family: AppTheme.body.family
            font.pixelSize: AppTheme.body.pixelSize
            font.weight: Font.DemiBold
        }
    }
}
