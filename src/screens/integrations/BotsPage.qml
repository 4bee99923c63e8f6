import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The company's bots: create one, disable one, issue a new token (shown once).
IntegrationsPageFrame {
    id: screen
    objectName: "botsScreen"
    title: "Bots"
    property int companyId: 0
    property var snackBar: null

    AppIcons { id: icons }

    BotsViewModel {
        id: bots
        companyId: screen.companyId
        onActionFailed: (text) => { if (screen.snackBar) screen.snackBar.show(text) }
        onTokenIssued: (token) => tokenDialog.show(token, "")
    }
    Component.onCompleted: bots.reload()

    IntegrationsListPage {
        anchors.fill: parent
        model: bots
        emptyText: "Nenhum bot configurado."
        fabLabel: "Novo bot"
        onCreate: botDialog.ask()
        rowDelegate: IntegrationsRow {
            id: botRow
            required property int index
            required property var model
            objectName: "botRow:" + model.botId
            rowIndex: index
            title: model.displayName
            subtitle: model.handle
            leading: Avatar {
                name: botRow.model.displayName
                imageUrl: botRow.model.avatar
                size: AvatarSize.Medium
            }
            trailing: ToolButton {
                objectName: "botMenu:" + botRow.model.botId
                contentItem: AppIcon { glyph: icons.moreVert; size: 22; color: AppTheme.onSurfaceVariant }
                onClicked: rowMenu.popup()
                AppMenu {
                    id: rowMenu
                    MenuItem {
                        objectName: "botRotate"
                        text: "Regenerar token"
                        onTriggered: bots.regenerateToken(botRow.model.botId)
                    }
                    MenuItem {
                        objectName: "botDisable"
                        text: "Desactivar"
                        onTriggered: bots.disableBot(botRow.model.botId)
                    }
                }
            }
        }
    }

    IntegrationsDialog {
        id: botDialog
        objectName: "newBotDialog"
        heading: "Novo bot"
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        function ask() {
            slugField.text = ""
            nameField.text = ""
            open()
        }
        onClosed: {
            slugField.text = ""
            nameField.text = ""
        }
        contentItem: ColumnLayout {
            spacing: 8
            TextField {
                id: slugField
                objectName: "newBotSlug"
                Layout.fillWidth: true
                placeholderText: "Identificador (@slug)"
                font: AppTheme.bodyLarge
                color: AppTheme.onSurface
            }
            Text {
                text: "relatorios"
                textFormat: Text.PlainText
                color: AppTheme.onSurfaceVariant
                font: AppTheme.label
                visible: slugField.text.length === 0
            }
            TextField {
                id: nameField
                objectName: "newBotName"
                Layout.fillWidth: true
                placeholderText: "Nome de exibição"
                font: AppTheme.bodyLarge
                color: AppTheme.onSurface
            }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancelar"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            DialogFilledButton {
                objectName: "newBotCreate"
                text: "Criar"
                onClicked: {
                    if (!bots.draftComplete(slugField.text, nameField.text))
                        return
                    bots.createBot(slugField.text, nameField.text)
                    botDialog.close()
                }
            }
        }
    }

    OneTimeSecretDialog {
        id: tokenDialog
        objectName: "botTokenDialog"
        heading: "Novo token do bot"
        explanation: "Mostrado apenas uma vez. Use no cabeçalho X-Kova-Bot-Token."
        secretName: "bot-token-once-text"
        pageModel: bots
    }
}
