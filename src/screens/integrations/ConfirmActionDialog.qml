import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Kova

// Asks before a destructive action: "Cancelar" answers no, the confirming button (in the
// theme's error colour) yes; dismissing answers no.
IntegrationsDialog {
    id: dialog
    property string message: ""
    property string confirmLabel: ""
    signal confirmed()

    contentItem: Text {
        text: dialog.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.onSurface
        font: AppTheme.body
    }
    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "integrations.confirmCancel"
            text: "Cancelar"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        DialogFilledButton {
            objectName: "integrations.confirmAccept"
            text: dialog.confirmLabel
            fill: AppTheme.error
            ink: "white"
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: dialog.confirmed()
}
