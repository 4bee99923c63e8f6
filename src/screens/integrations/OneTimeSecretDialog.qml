import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// Shows a newly issued secret once: selectable monospace text and a copy button. A tap
// outside does not close it; the secret is cleared as soon as it closes.
IntegrationsDialog {
    id: dialog
    property string secret: ""
    property string explanation: ""
    property string warning: ""
    property string secretName: "bearer-once-text"
    // The page model: puts the secret on the clipboard marked as a password.
    property var pageModel: null
    closePolicy: Popup.NoAutoClose

    function show(token, warningText) {
        secret = token
        warning = warningText || ""
        open()
    }
    onClosed: {
        secret = ""
        warning = ""
    }

    AppIcons { id: icons }

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            Layout.fillWidth: true
            text: dialog.explanation
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.onSurfaceVariant
            font: AppTheme.body
        }
        Text {
            objectName: "integrations.secretWarning"
            Layout.fillWidth: true
            visible: dialog.warning.length > 0
            text: dialog.warning
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.error
            font: AppTheme.body
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: secretText.implicitHeight + 20
            radius: 10
            color: AppTheme.surfaceContainerHighest
            TextEdit {
                id: secretText
                objectName: dialog.secretName
                anchors.fill: parent
                anchors.margins: 10
                text: dialog.secret
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                color: AppTheme.onSurface
                font.family: "monospace"
                font.pixelSize: AppTheme.body.pixelSize
            }
        }
        Button {
            objectName: "integrations.copySecret"
            Layout.alignment: Qt.AlignRight
            flat: true
            text: "Copiar"
            contentItem: Row {
                spacing: 6
                AppIcon { glyph: icons.contentCopy; size: 18; color: AppTheme.primary }
                Text {
                    text: "Copiar"
                    textFormat: Text.PlainText
                    color: AppTheme.primary
                    font: AppTheme.bodyLarge
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            onClicked: if (dialog.pageModel) dialog.pageModel.copySecret(dialog.secret)
        }
    }
    footer: DialogButtonBox {
        background: null
        DialogFilledButton {
            objectName: "integrations.secretSaved"
            text: "Já guardei"
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
