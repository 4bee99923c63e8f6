import QtQuick
import QtQuick.Layouts
import Kova

// The desktop main pane while no conversation is open.
Rectangle {
    id: pane
    objectName: "emptyChatPane"
    color: AppTheme.background
    AppIcons { id: icons }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.max(0, pane.width - 48)
        spacing: 0
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            glyph: icons.chatBubbleOutline
            size: 72
            color: AppTheme.outline
        }
        Item { implicitHeight: 16 }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: AppLocalizations.noConversationTitle
            textFormat: Text.PlainText
            color: AppTheme.onSurface
            font.family: AppTheme.headlineSmall.family
            font.pixelSize: AppTheme.headlineSmall.pixelSize
            font.weight: Font.Bold
        }
        Item { implicitHeight: 8 }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: AppLocalizations.noConversationHint
            textFormat: Text.PlainText
            color: AppTheme.onSurfaceVariant
            font: AppTheme.body
        }
    }
}
