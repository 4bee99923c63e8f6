import QtQuick
import QtQuick.Controls
import Kova

// A group's settings ("/group/:id/settings"): the cover and the photo, the name and, for
// admins, the permissions, all sent in one save. Members who may not edit see the form
// read-only.
RoutedScreen {
    id: screen
    objectName: "groupSettingsScreen"

    AppIcons { id: icons }

    GroupSettingsViewModel {
        id: form
        conversationId: screen.routeArguments && screen.routeArguments.conversationId !== undefined
                        ? screen.routeArguments.conversationId : 0
        onNotice: (text) => snack.show(text)
        onSaved: screen.close()
    }

    function close() {
        if (screen.navigation && screen.navigation.canPop)
            screen.navigation.pop()
        else if (screen.navigation)
            screen.navigation.go("/group/" + form.conversationId + "/info")
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    TitledTopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Configurações do grupo"
        onBack: screen.close()
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: form.loading
        visible: form.loading
    }
    EmptyState {
        objectName: "groupSettingsError"
        anchors.centerIn: parent
        visible: form.loadError.length > 0
        icon: icons.errorOutline
        title: "Falha ao carregar grupo."
        subtitle: form.loadError
        actionLabel: "Tentar novamente"
        actionEnabled: true
        onAction: form.retry()
    }

    Flickable {
        id: scroller
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: form.hasGroup
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: Math.max(16, (scroller.width - width) / 2)
            y: 16
            width: Math.min(scroller.width - 32, 640)
            spacing: 12

            Item {
                objectName: "groupSettingsHeader"
                width: parent.width
                height: 150 + 44

                GroupImage {
                    objectName: "settingsCover"
                    width: parent.width
                    height: 150
                    radius: 12
                    url: form.coverUrl
                    localSource: form.coverPreview
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: Qt.rgba(0, 0, 0, 0.26)
                        AppIcon {
                            anchors.centerIn: parent
                            glyph: icons.image
                            size: 32
                            color: Qt.rgba(1, 1, 1, 0.7)
                        }
                    }
                }
                GroupImageButton {
                    objectName: "settingsCoverButton"
                    visible: form.mayEdit
                    anchors.top: parent.top
                    anchors.topMargin: 8
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    label: "Capa"
                    onChange: form.changeImage(true)
                    onRemove: form.removeImage(true)
                }
                Rectangle {
                    id: photoRing
                    x: 16 - 3
                    y: 150 + 36 - 88 - 3
                    width: 94
                    height: 94
                    radius: 47
                    color: AppTheme.surface
                    GroupImage {
                        objectName: "settingsPhoto"
                        anchors.centerIn: parent
                        width: 88
                        height: 88
                        radius: 44
                        url: form.photoUrl
                        localSource: form.photoPreview
                        Rectangle {
                            anchors.fill: parent
                            radius: 44
                            color: AppTheme.surfaceContainerHighest
                            Rectangle {
                                anchors.fill: parent
                                radius: 44
                                color: Qt.rgba(0, 0, 0, 0.26)
                            }
                            AppIcon {
                                anchors.centerIn: parent
                                glyph: icons.groups
                                size: 32
                                color: Qt.rgba(1, 1, 1, 0.7)
                            }
                        }
                    }
                }
                GroupImageButton {
                    objectName: "settingsPhotoButton"
                    visible: form.mayEdit
                    x: 88 + 16
                    y: 150 + 36 - height
                    label: "Foto"
                    onChange: form.changeImage(false)
                    onRemove: form.removeImage(false)
                }
            }

            TextField {
                id: nameField
                objectName: "settingsTitleField"
                width: parent.width
                placeholderText: "Nome do grupo"
                maximumLength: 40
                enabled: form.mayEdit
                font: AppTheme.bodyLarge
                color: AppTheme.onSurface
                text: form.title
                onTextEdited: form.title = text
            }
            Item {
                width: parent.width
                height: nameCounter.implicitHeight
                Text {
                    anchors.left: parent.left
                    text: "Nome do grupo"
                    textFormat: Text.PlainText
                    color: AppTheme.onSurfaceVariant
                    font: AppTheme.label
                }
                Text {
                    id: nameCounter
                    anchors.right: parent.right
                    text: form.title.length + "/40"
                    textFormat: Text.PlainText
                    color: AppTheme.onSurfaceVariant
                    font: AppTheme.label
                }
            }

            Column {
                objectName: "settingsPermissions"
                visible: form.isAdmin
                width: parent.width
                GroupSwitchRow {
                    objectName: "settingsSwitch:send_messages"
                    width: parent.width
                    label: "Membros podem enviar mensagens"
                    isOn: form.canSendMessages
                    onToggled: (value) => form.setPermission("send_messages", value)
                }
                GroupSwitchRow {
                    objectName: "settingsSwitch:edit_group_settings"
                    width: parent.width
                    label: "Membros podem editar dados do grupo"
                    isOn: form.canEditGroupSettings
                    onToggled: (value) => form.setPermission("edit_group_settings", value)
                }
                GroupSwitchRow {
                    objectName: "settingsSwitch:add_members"
                    width: parent.width
                    label: "Membros podem adicionar pessoas"
                    isOn: form.canAddMembers
                    onToggled: (value) => form.setPermission("add_members", value)
                }
                GroupSwitchRow {
                    objectName: "settingsSwitch:remove_members"
                    width: parent.width
                    label: "Membros podem remover pessoas"
                    isOn: form.canRemoveMembers
                    onToggled: (value) => form.setPermission("remove_members", value)
                }
                GroupSwitchRow {
                    objectName: "settingsSwitch:invite_link_or_qr"
                    width: parent.width
                    label: "Permitir link/QR de convite"
                    isOn: form.canInviteLinkOrQr
                    onToggled: (value) => form.setPermission("invite_link_or_qr", value)
                }
                GroupSwitchRow {
                    objectName: "settingsSwitch:approve_new_members"
                    width: parent.width
                    label: "Pedir aprovação para novos membros"
                    isOn: form.requireApproveMembers
                    onToggled: (value) => form.setPermission("approve_new_members", value)
                }
            }

            Text {
                objectName: "settingsError"
                width: parent.width
                visible: form.errorText.length > 0
                text: form.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.error
                font: AppTheme.body
            }

            BusyFilledButton {
                objectName: "settingsSave"
                width: parent.width
                text: "Salvar"
                busy: form.busy
                enabled: !form.busy && form.mayEdit
                onClicked: form.save()
            }
        }
    }

    NoticeBar {
        id: snack
        objectName: "groupSettingsSnack"
    }

    Keys.onEscapePressed: screen.close()
}
