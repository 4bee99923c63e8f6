import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kova

// The offline data page ("/settings/offline"): appearance, font size, downloads, the sync
// window and the page size, then the cache statistics, "Sincronizar agora" and
// "Limpar dados offline".
RoutedScreen {
    id: screen
    objectName: "offlineSettingsScreen"

    AppIcons { id: icons }

    OfflineSettingsViewModel {
        id: vm
        onNotice: (text) => snack.show(text)
    }
    AppearanceSettings { id: appearance }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    SettingsPageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Conversas"
        onBack: if (screen.navigation) screen.navigation.go("/profile")
    }

    Flickable {
        id: scroller
        objectName: "offlineSettingsList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: Math.max(16, (scroller.width - width) / 2)
            y: 16
            width: Math.min(scroller.width - 32, 720)
            spacing: 12

            SettingsCard {
                objectName: "appearanceCard"
                width: parent.width
                title: "Aparência"
                Repeater {
                    model: [
                        { label: "Padrão do sistema", mode: ThemeMode.System, key: "system" },
                        { label: "Claro", mode: ThemeMode.Light, key: "light" },
                        { label: "Escuro", mode: ThemeMode.Dark, key: "dark" }
                    ]
                    delegate: RadioButton {
                        required property var modelData
                        objectName: "themeOption." + modelData.key
                        width: parent ? parent.width : implicitWidth
                        checked: appearance.mode === modelData.mode
                        text: modelData.label
                        font: AppTheme.body
                        onClicked: appearance.setMode(modelData.mode)
                    }
                }
            }

            SettingsCard {
                objectName: "fontSizeCard"
                width: parent.width
                Item {
                    width: parent.width
                    height: fontTitle.implicitHeight
                    Text {
                        id: fontTitle
                        anchors.left: parent.left
                        text: "Tamanho da fonte"
                        textFormat: Text.PlainText
                        color: AppTheme.onSurface
                        font.family: AppTheme.titleSmall.family
                        font.pixelSize: AppTheme.titleSmall.pixelSize
                        font.weight: Font.Bold
                    }
                    Text {
                        objectName: "fontSizeLabel"
                        anchors.right: parent.right
                        anchors.verticalCenter: fontTitle.verticalCenter
                        text: vm.fontLabel
                        textFormat: Text.PlainText
                        color: AppTheme.primary
                        font.family: AppTheme.body.family
                        font.pixelSize: AppTheme.body.pixelSize
                        font.weight: Font.DemiBold
                    }
                }
                SettingsText {
                    text: "Ajusta o tamanho do texto em todo o app. Útil se alguma tela ficar com a fonte pequena."
                }
                Slider {
                    id: fontSlider
                    objectName: "fontSizeSlider"
                    width: parent.width
                    from: 0
                    to: 3
                    stepSize: 1
                    snapMode: Slider.SnapAlways
                    value: vm.fontIndex
                    onMoved: vm.setFontPosition(value)
                    ToolTip.visible: pressed
                    ToolTip.text: vm.fontLabel
                }
                Rectangle {
                    width: parent.width
                    height: sample.implicitHeight + 24
                    radius: 10
                    color: AppTheme.surfaceContainer
                    Text {
                        id: sample
                        objectName: "fontSizeSample"
                        anchors.centerIn: parent
                        text: "Exemplo"
                        textFormat: Text.PlainText
                        color: AppTheme.onSurface
                        font: AppTheme.bodyLarge
                    }
                }
            }

            SettingsCard {
                objectName: "downloadsCard"
                width: parent.width
                title: "Downloads"
                Repeater {
                    model: [
                        { label: "Imagens", key: "images" },
                        { label: "Arquivos", key: "files" }
                    ]
                    delegate: Column {
                        required property var modelData
                        required property int index
                        width: parent ? parent.width : 0
                        Rectangle {
                            visible: index > 0
                            width: parent.width
                            height: AppTheme.dividerThickness
                            color: AppTheme.divider
                        }
                        Item {
                            width: parent.width
                            height: modeBox.height + 8
                            Text {
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.label
                                textFormat: Text.PlainText
                                color: AppTheme.onSurface
                                font: AppTheme.body
                            }
                            ComboBox {
                                id: modeBox
                                objectName: "downloadMode." + modelData.key
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: 170
                                font: AppTheme.body
                                enabled: vm.policyLoaded
                                model: ["Sempre", "Apenas Wi-Fi", "Nunca"]
                                currentIndex: modelData.key === "images" ? vm.imageMode : vm.fileMode
                                onActivated: (i) => modelData.key === "images" ? vm.setImageMode(i) : vm.setFileMode(i)
                            }
                        }
                    }
                }
                SettingsText {
                    text: "Áudios sempre baixam em segundo plano para reprodução offline."
                }
            }

            SettingsCard {
                objectName: "syncWindowCard"
                width: parent.width
                title: "Sincronização"
                SettingsText {
                    text: "Por quanto tempo guardar mensagens, fotos e áudios neste dispositivo. Histórico mais antigo precisa estar online."
                }
                Item {
                    width: parent.width
                    height: monthsBox.height + 8
                    Text {
                        anchors.left: parent.left
                        anchors.right: monthsBox.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Sincronizar os últimos"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: AppTheme.onSurface
                        font: AppTheme.body
                    }
                    ComboBox {
                        id: monthsBox
                        objectName: "syncWindowBox"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 170
                        font: AppTheme.body
                        enabled: !vm.syncWindowLoading
                        model: vm.syncWindowOptions
                        textRole: "label"
                        valueRole: "value"
                        currentIndex: indexOfValue(vm.syncMonths)
                        onActivated: vm.setSyncMonths(currentValue)
                    }
                }
            }

            SettingsCard {
                objectName: "pageSizeCard"
                width: parent.width
                title: "Mensagens por página"
                Item {
                    width: parent.width
                    height: pageBox.height + 8
                    Text {
                        anchors.left: parent.left
                        anchors.right: pageBox.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Quantidade ao abrir e ao rolar"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: AppTheme.onSurface
                        font: AppTheme.body
                    }
                    ComboBox {
                        id: pageBox
                        objectName: "pageSizeBox"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 120
                        font: AppTheme.body
                        model: vm.pageSizeOptions
                        currentIndex: vm.pageSizeOptions.indexOf(vm.pageSize)
                        onActivated: (i) => vm.setPageSize(vm.pageSizeOptions[i])
                    }
                }
                SettingsText {
                    text: "Ao abrir uma conversa, carregamos as últimas mensagens. Ao rolar para cima, buscamos mais um lote desse tamanho."
                }
            }

            Column {
                width: parent.width
                topPadding: 8
                spacing: 2
                Text {
                    text: "Dados offline"
                    textFormat: Text.PlainText
                    color: AppTheme.onSurface
                    font.family: AppTheme.title.family
                    font.pixelSize: AppTheme.title.pixelSize
                    font.weight: Font.Bold
                }
                Text {
                    text: "Histórico no aparelho"
                    textFormat: Text.PlainText
                    color: AppTheme.onSurfaceVariant
                    font: AppTheme.bodySmall
                }
            }

            Rectangle {
                objectName: "syncProgressBanner"
                visible: vm.syncing
                width: parent.width
                height: visible ? progressRow.implicitHeight + 20 : 0
                radius: 10
                color: AppTheme.isDark ? "#1E3B2F" : "#E3F4EC"
                Row {
                    id: progressRow
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    BusyIndicator {
                        width: 20
                        height: 20
                        running: vm.syncing
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Sincronizando com o servidor..."
                        textFormat: Text.PlainText
                        color: AppTheme.onSurface
                        font: AppTheme.body
                    }
                }
            }

            Rectangle {
                objectName: "syncErrorBanner"
                visible: vm.syncError.length > 0
                width: parent.width
                height: visible ? errorText.implicitHeight + 20 : 0
                radius: 10
                color: AppTheme.isDark ? "#4A2323" : "#FDE7E7"
                AppIcon {
                    id: errorIcon
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: icons.errorOutline
                    size: 20
                    color: AppTheme.error
                }
                Text {
                    id: errorText
                    objectName: "syncErrorText"
                    anchors.left: errorIcon.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: vm.syncError
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.onSurface
                    font: AppTheme.body
                }
            }

            SettingsCard {
                objectName: "statsCard"
                width: parent.width
                BusyIndicator {
                    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                    visible: vm.statsState === "loading"
                    running: visible
                }
                SettingsText {
                    objectName: "statsError"
                    visible: vm.statsState === "error"
                    text: "Não foi possível ler os dados offline."
                }
                Column {
                    visible: vm.statsState === "data"
                    width: parent.width
                    StatRow {
                        width: parent.width
                        glyph: icons.schedule
                        label: "Última sincronização"
                        value: vm.lastSyncText
                        valueObjectName: "statLastSync"
                    }
                    Rectangle { width: parent.width; height: AppTheme.dividerThickness; color: AppTheme.divider }
                    StatRow {
                        width: parent.width
                        glyph: icons.chatBubbleOutline
                        label: "Mensagens armazenadas"
                        value: vm.messageCountText
                        valueObjectName: "statMessages"
                    }
                    Rectangle { width: parent.width; height: AppTheme.dividerThickness; color: AppTheme.divider }
                    StatRow {
                        width: parent.width
                        glyph: "\ue1db"
                        label: "Tamanho aproximado"
                        value: vm.sizeText
                        valueObjectName: "statSize"
                    }
                }
            }

            SettingsCard {
                objectName: "actionsCard"
                width: parent.width
                Button {
                    id: syncButton
                    objectName: "syncNowButton"
                    width: parent.width
                    enabled: !vm.syncing
                    font: AppTheme.bodyLarge
                    background: Rectangle {
                        implicitHeight: 44
                        radius: 8
                        color: !syncButton.enabled ? AppTheme.surfaceContainerHighest
                             : syncButton.down ? Qt.darker(AppTheme.primary, 1.15) : AppTheme.primary
                    }
                    contentItem: Row {
                        spacing: 8
                        leftPadding: (syncButton.availableWidth - implicitWidth) / 2
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: "\ue627"
                            size: 20
                            color: syncButton.enabled ? AppTheme.onPrimary : AppTheme.onSurfaceVariant
                        }
                        Text {
                            objectName: "syncNowText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: vm.syncing ? "Sincronizando..." : "Sincronizar agora"
                            textFormat: Text.PlainText
                            color: syncButton.enabled ? AppTheme.onPrimary : AppTheme.onSurfaceVariant
                            font: AppTheme.bodyLarge
                        }
                    }
                    onClicked: vm.syncNow()
                }
                Button {
                    id: clearButton
                    objectName: "clearOfflineButton"
                    width: parent.width
                    enabled: !vm.syncing
                    flat: true
                    font: AppTheme.bodyLarge
                    background: Rectangle {
                        implicitHeight: 44
                        radius: 8
                        color: clearButton.down ? AppTheme.errorContainer : "transparent"
                        border.width: 1
                        border.color: clearButton.enabled ? AppTheme.error : AppTheme.divider
                    }
                    contentItem: Row {
                        spacing: 8
                        leftPadding: (clearButton.availableWidth - implicitWidth) / 2
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: "\ue872"
                            size: 20
                            color: clearButton.enabled ? AppTheme.error : AppTheme.onSurfaceVariant
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Limpar dados offline"
                            textFormat: Text.PlainText
                            color: clearButton.enabled ? AppTheme.error : AppTheme.onSurfaceVariant
                            font: AppTheme.bodyLarge
                        }
                    }
                    onClicked: clearDialog.open()
                }
            }

            SettingsText {
                objectName: "offlineFootnote"
                text: "Mensagens dos últimos 90 dias ficam salvas no aparelho. Acima disso, abrimos do servidor quando você rolar a conversa."
                font: AppTheme.label
            }
        }
    }

    AppDialog {
        id: clearDialog
        objectName: "clearOfflineDialog"
        width: Math.min(screen.width - 48, 400)
        header: Text {
            leftPadding: 24
            rightPadding: 24
            topPadding: 20
            text: "Limpar dados offline?"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.onSurface
            font.family: AppTheme.title.family
            font.pixelSize: AppTheme.title.pixelSize
            font.weight: Font.Bold
        }
        contentItem: Text {
            text: "As mensagens salvas no aparelho serão removidas. Seus contatos ficam preservados. O histórico volta a ser baixado do servidor conforme você rolar as conversas."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.onSurface
            font: AppTheme.body
        }
        footer: DialogButtonBox {
            background: null
            Button {
                objectName: "clearOfflineCancel"
                text: "Cancelar"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            DialogFilledButton {
                objectName: "clearOfflineConfirm"
                text: "Limpar"
                fill: AppTheme.error
                ink: AppTheme.surface
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: vm.clearOfflineData()
    }

    ProfileSnackBar { id: snack }
}
