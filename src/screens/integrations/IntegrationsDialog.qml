import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kova

// The frame of the integrations panel's dialogs: modal, centred, a plain-text title.
Dialog {
    id: dialog
    property string heading: ""
    parent: Overlay.overlay
    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 440, 440)
    padding: 20
    Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    topPadding: 8
    background: Rectangle {
        color: AppTheme.surface
        radius: 20
        border.color: AppTheme.outline
        border.width: AppTheme.isDark ? 1 : 0
    }
    header: Text {
        text: dialog.heading
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.onSurface
        font.family: AppTheme.title.family
        font.pixelSize: AppTheme.title.pixelSize
        font.weight: Font.Bold
        leftPadding: 20
        rightPadding: 20
        topPadding: 20
        bottomPadding: 4
    }
}
