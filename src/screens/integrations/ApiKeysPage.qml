import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The company's API keys: create, rotate and revoke; a new key's secret is shown once.
IntegrationsPageFrame {
    id: screen
    objectName: "apiKeysScreen"
    title: "Chaves de API"
    property int companyId: 0
    property var snackBar: null

    AppIcons { id: icons }

    ApiKeysViewModel {
        id: keys
        companyId: screen.companyId
        onActionFailed: (text) => { if (screen.snackBar) screen.snackBar.show(text) }
        onTokenIssued: (token, warning) => createdDialog.show(token, warning)
    }
    Component.onCompleted: keys.reload()

    IntegrationsListPage {
        anchors.fill: parent
        model: keys
        emptyText: "Nenhuma chave criada ainda."
        fabLabel: "Nova chave"
        onCreate: labelDialog.ask()
        rowDelegate: IntegrationsRow {
            id: keyRow
            required property int index
            required property var model
            objectName: "apiKeyRow:" + model.keyId
            rowIndex: index
            title: model.label
            subtitle: model.keyPrefix
            extra: Flow {
                width: keyRow.width - 96
                spacing: 6
                visible: keyRow.model.scopes.length > 0
                height: visible ? implicitHeight : 0
                Repeater {
                    model: keyRow.model.scopes
                    ScopeChip { required property string modelData; scope: modelData }
                }
            }
            trailing: ToolButton {
                objectName: "apiKeyMenu:" + keyRow.model.keyId
                contentItem: AppIcon { glyph: icons.moreVert; size: 22; color: AppTheme.onSurfaceVariant }
                onClicked: rowMenu.popup()
                AppMenu {
                    id: rowMenu
                    MenuItem {
                        objectName: "apiKeyRotate"
                        text: "Rodar"
                        onTriggered: rotateDialog.ask(keyRow.model.keyId, keyRow.model.label)
                    }
                    MenuItem {
                        objectName: "apiKeyRevoke"
                        text: "Revogar"
                        onTriggered: revokeDialog.ask(keyRow.model.keyId, keyRow.model.label)
                    }
                }
            }
        }
    }

    IntegrationsDialog {
        id: labelDialog
        objectName: "newKeyLabelDialog"
        heading: "Nova chave API"
        function ask() {
            labelField.text = "produção"
            open()
            labelField.forceActiveFocus()
        }
        onClosed: labelField.text = ""
        contentItem: TextField {
            id: labelField
            objectName: "newKeyLabelField"
            placeholderText: "Etiqueta"
            font: AppTheme.bodyLarge
            color: AppTheme.onSurface
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancelar"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            DialogFilledButton {
                objectName: "newKeyCreate"
                text: "Criar"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: keys.createKey(labelField.text.trim())
    }

    OneTimeSecretDialog {
        id: createdDialog
        objectName: "apiKeyCreatedDialog"
        heading: "Chave criada"
        explanation: "Esta é a única vez que o segredo será mostrado. Guarde-o agora num gestor de palavras-passe."
        secretName: "bearer-once-text"
        pageModel: keys
        onClosed: keys.reload()
    }

    ConfirmActionDialog {
        id: revokeDialog
        objectName: "revokeKeyDialog"
        property int keyId: 0
        heading: "Revogar chave?"
        confirmLabel: "Revogar"
        function ask(id, label) {
            keyId = id
            message = "A chave \"" + label + "\" deixará de funcionar imediatamente."
            open()
        }
        onConfirmed: keys.revokeKey(keyId)
    }

    ConfirmActionDialog {
        id: rotateDialog
        objectName: "rotateKeyDialog"
        property int keyId: 0
        property string label: ""
        heading: "Rodar chave?"
        confirmLabel: "Rodar"
        function ask(id, keyLabel) {
            keyId = id
            label = keyLabel
            message = "Será criada uma nova chave \"" + keyLabel + "\" e a atual deixará de funcionar."
            open()
        }
        onConfirmed: keys.rotateKey(keyId, label)
    }
}
