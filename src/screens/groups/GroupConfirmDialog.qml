import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kova

// Asks before a destructive group action: "Cancelar" answers no, the confirming button (in
// the theme's error colour) yes; dismissing answers no.
Dialog {
    id: dialog
    property string heading: ""
    property string message: ""
    property string confirmLabel: "Confirmar"
    signal confirmed()

    parent: Overlay.overlay
    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    padding: 20
    topPadding: heading.length > 0 ? 8 : 20
    Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    background: Rectangle {
        color: AppTheme.surface
        radius: 20
        border.color: AppTheme.outline
        border.width: AppTheme.isDark ? 1 : 0
    }
    header: Text {
        visible: dialog.heading.length > 0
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
    contentItem: Text {
        objectName: "groupConfirmMessage"
        text: dialog.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.onSurface
        font: AppTheme.body
    }
    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "groupConfirmCancel"
            text: "Cancelar"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        DialogFilledButton {
            objectName: "groupConfirmAccept"
            text: dialog.confirmLabel
            fill: AppTheme.error
            ink: "white"
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: dialog.confirmed()
}
