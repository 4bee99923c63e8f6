import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// "/api": the integrations panel. Users with the integrations permission see four tiles,
// each opening a page for the company in scope; everyone else a notice. The pages open
// above the hub inside it.
RoutedScreen {
    id: screen
    objectName: "integrationsHub"

    AppIcons { id: icons }

    IntegrationsHubViewModel { id: hub }

    // The page the location names ("/api?page=keys"), once, as a tile would open it.
    readonly property string requestedPage: {
        const at = routeLocation.indexOf("?page=")
        return at >= 0 ? routeLocation.substring(at + 6) : ""
    }
    property bool requestHandled: false
    function openRequested() {
        if (requestHandled || requestedPage.length === 0 || !hub.allowed)
            return
        requestHandled = true
        openScoped(requestedPage, true)
    }
    onRequestedPageChanged: Qt.callLater(openRequested)
    onVisibleChanged: if (visible) Qt.callLater(openRequested)
    Component.onCompleted: Qt.callLater(openRequested)

    readonly property var pages: ({
        keys: apiKeysPage,
        bots: botsPage,
        webhooks: webhooksPage,
        quota: quotaPage
    })

    function openScoped(name, immediate) {
        if (hub.companyId <= 0) {
            snack.show("Selecione uma empresa para continuar.")
            return
        }
        const page = pages[name]
        if (page)
            stack.push(page, { companyId: hub.companyId, snackBar: snack },
                       immediate ? StackView.Immediate : StackView.PushTransition)
    }

    Connections {
        target: hub
        function onAllowedChanged() {
            if (!hub.allowed)
                stack.pop(null)
            else
                Qt.callLater(screen.openRequested)
        }
    }

    Component { id: apiKeysPage; ApiKeysPage { onBack: stack.pop() } }
    Component { id: botsPage; BotsPage { onBack: stack.pop() } }
    Component { id: webhooksPage; WebhooksPage { onBack: stack.pop() } }
    Component { id: quotaPage; QuotaPage { property var snackBar: null; onBack: stack.pop() } }

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: hubPage
    }

    Component {
        id: hubPage
        IntegrationsPageFrame {
            title: "API"
            canGoBack: false

            ColumnLayout {
                objectName: "integrations.restricted"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                visible: !hub.allowed
                spacing: 10
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    glyph: icons.lock
                    size: 64
                    color: AppTheme.onSurfaceVariant
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "Acesso restrito"
                    textFormat: Text.PlainText
                    color: AppTheme.onSurface
                    font.family: AppTheme.title.family
                    font.pixelSize: AppTheme.title.pixelSize
                    font.weight: Font.Bold
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "Este painel está disponível apenas para utilizadores com permissão de integrações."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.onSurfaceVariant
                    font: AppTheme.body
                }
            }

            Flickable {
                anchors.fill: parent
                visible: hub.allowed
                contentHeight: tiles.implicitHeight + 16
                clip: true
                ColumnLayout {
                    id: tiles
                    width: parent.width
                    spacing: 0

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.margins: 16
                        spacing: 12
                        Text {
                            text: "Empresa (id)"
                            textFormat: Text.PlainText
                            color: AppTheme.onSurfaceVariant
                            font: AppTheme.body
                        }
                        TextField {
                            id: companyField
                            objectName: "integrations.company"
                            Layout.preferredWidth: 140
                            text: hub.companyId > 0 ? String(hub.companyId) : ""
                            inputMethodHints: Qt.ImhDigitsOnly
                            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,12}/ }
                            font: AppTheme.bodyLarge
                            color: AppTheme.onSurface
                            onTextEdited: hub.chooseCompany(text)
                        }
                        Item { Layout.fillWidth: true }
                    }

                    Repeater {
                        model: [
                            { name: "keys", glyph: icons.vpnKey, title: "Chaves de API",
                              subtitle: "Crie, rode e revogue chaves de acesso." },
                            { name: "bots", glyph: icons.smartToy, title: "Bots",
                              subtitle: "Gerencie integrações automatizadas." },
                            { name: "webhooks", glyph: icons.webhook, title: "Webhooks",
                              subtitle: "Receba eventos em endpoints externos." },
                            { name: "quota", glyph: icons.speed, title: "Cota",
                              subtitle: "Acompanhe limites e consumo da API." }
                        ]
                        ItemDelegate {
                            required property var modelData
                            objectName: "integrations.tile." + modelData.name
                            Layout.fillWidth: true
                            implicitHeight: 72
                            onClicked: screen.openScoped(modelData.name)
                            contentItem: RowLayout {
                                spacing: 16
                                AppIcon { glyph: modelData.glyph; size: 26; color: AppTheme.primary }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text {
                                        Layout.fillWidth: true
                                        text: modelData.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        color: AppTheme.onSurface
                                        font: AppTheme.listTitleFont
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        text: modelData.subtitle
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        color: AppTheme.onSurfaceVariant
                                        font: AppTheme.listSubtitleFont
                                    }
                                }
                                AppIcon { glyph: icons.chevronRight; size: 24; color: AppTheme.onSurfaceVariant }
                            }
                        }
                    }
                }
            }
        }
    }

    IntegrationsSnackBar { id: snack }
}
