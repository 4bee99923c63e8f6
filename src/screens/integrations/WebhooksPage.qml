import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// Where the server delivers a company's integration events: one address per API key.
IntegrationsPageFrame {
    id: screen
    objectName: "webhooksScreen"
    title: "Webhooks"
    property int companyId: 0
    property var snackBar: null

    AppIcons { id: icons }

    WebhooksViewModel {
        id: webhooks
        companyId: screen.companyId
        onActionFailed: (text) => { if (screen.snackBar) screen.snackBar.show(text) }
        onPinged: (text) => { if (screen.snackBar) screen.snackBar.show(text) }
    }
    Component.onCompleted: webhooks.reload()

    IntegrationsListPage {
        anchors.fill: parent
        model: webhooks
        emptyText: "Nenhum webhook configurado."
        fabLabel: "Novo webhook"
        onCreate: webhookDialog.ask()
        rowDelegate: IntegrationsRow {
            id: hookRow
            required property int index
            required property var model
            objectName: "webhookRow:" + model.keyId
            rowIndex: index
            title: model.webhookUrl
            subtitle: model.eventsText
            leading: AppIcon {
                glyph: hookRow.model.active ? icons.bolt : icons.flashOff
                size: 24
                color: hookRow.model.active ? AppTheme.primary : AppTheme.outline
            }
            trailing: [
                Button {
                    objectName: "webhookTest:" + hookRow.model.keyId
                    flat: true
                    text: "Testar"
                    onClicked: webhooks.testWebhook(hookRow.model.keyId)
                },
                ToolButton {
                    objectName: "webhookDelete:" + hookRow.model.keyId
                    contentItem: AppIcon { glyph: icons.deleteOutline; size: 22; color: AppTheme.onSurfaceVariant }
                    onClicked: webhooks.deleteWebhook(hookRow.model.keyId)
                }
            ]
        }
    }

    IntegrationsDialog {
        id: webhookDialog
        objectName: "newWebhookDialog"
        heading: "Novo webhook"
        property string errorText: ""
        property var ticked: ({})
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        function ask() {
            keyField.text = ""
            urlField.text = ""
            secretField.text = ""
            secretField.revealed = false
            errorText = ""
            ticked = ({})
            open()
        }
        onClosed: {
            keyField.text = ""
            urlField.text = ""
            secretField.text = ""
            ticked = ({})
        }
        function submit() {
            const problem = webhooks.draftError(urlField.text, keyField.text)
            errorText = problem
            if (problem.length > 0)
                return
            webhooks.createWebhook(keyField.text, urlField.text, secretField.text)
            close()
        }
        contentItem: Flickable {
            implicitHeight: Math.min(form.implicitHeight, 420)
            contentHeight: form.implicitHeight
            clip: true
            ColumnLayout {
                id: form
                width: parent.width
                spacing: 6
                TextField {
                    id: keyField
                    objectName: "webhookKeyId"
                    Layout.fillWidth: true
                    placeholderText: "id da chave"
                    inputMethodHints: Qt.ImhDigitsOnly
                    font: AppTheme.bodyLarge
                    color: AppTheme.onSurface
                }
                TextField {
                    id: urlField
                    objectName: "webhook-url-field"
                    Layout.fillWidth: true
                    placeholderText: "URL (https)"
                    inputMethodHints: Qt.ImhUrlCharactersOnly
                    font: AppTheme.bodyLarge
                    color: AppTheme.onSurface
                }
                Text {
                    objectName: "webhookError"
                    Layout.fillWidth: true
                    visible: webhookDialog.errorText.length > 0
                    text: webhookDialog.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.error
                    font: AppTheme.label
                }
                RowLayout {
                    Layout.fillWidth: true
                    TextField {
                        id: secretField
                        objectName: "webhookSecret"
                        property bool revealed: false
                        Layout.fillWidth: true
                        placeholderText: "Segredo HMAC (opcional)"
                        echoMode: revealed ? TextInput.Normal : TextInput.Password
                        font: AppTheme.bodyLarge
                        color: AppTheme.onSurface
                    }
                    ToolButton {
                        objectName: "webhookSecretToggle"
                        contentItem: AppIcon {
                            glyph: secretField.revealed ? icons.visibilityOff : icons.visibility
                            size: 22
                            color: AppTheme.onSurfaceVariant
                        }
                        onClicked: secretField.revealed = !secretField.revealed
                    }
                }
                Text {
                    text: "Eventos"
                    textFormat: Text.PlainText
                    color: AppTheme.onSurface
                    font.family: AppTheme.titleSmall.family
                    font.pixelSize: AppTheme.titleSmall.pixelSize
                    font.weight: Font.DemiBold
                    Layout.topMargin: 6
                }
                Repeater {
                    model: webhooks.offeredEvents()
                    CheckBox {
                        required property string modelData
                        text: modelData
                        padding: 2
                        checked: webhookDialog.ticked[modelData] === true
                        onToggled: {
                            const next = Object.assign({}, webhookDialog.ticked)
                            next[modelData] = checked
                            webhookDialog.ticked = next
                        }
                    }
                }
            }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancelar"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            DialogFilledButton {
                objectName: "newWebhookCreate"
                text: "Criar"
                onClicked: webhookDialog.submit()
            }
        }
    }
}
