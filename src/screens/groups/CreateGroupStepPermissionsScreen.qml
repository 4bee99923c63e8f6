import QtQuick
import QtQuick.Controls
import Kova

// The create-group wizard's last page ("/groups/new/details/permissions"): the group's
// permissions, written into the draft at every change, and the creation, after which the
// new group's chat replaces the wizard.
RoutedScreen {
    id: screen
    objectName: "createGroupPermissionsScreen"

    CreateGroupViewModel {
        id: wizard
        onCreated: (conversationId) => { if (screen.navigation) screen.navigation.go("/chat/" + conversationId) }
    }

    function back() {
        if (screen.navigation && screen.navigation.canPop)
            screen.navigation.pop()
        else if (screen.navigation)
            screen.navigation.go("/groups/new/details")
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    TitledTopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Permissões"
        onBack: screen.back()
    }

    Flickable {
        id: scroller
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        contentWidth: width
        contentHeight: form.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: form
            x: Math.max(0, (scroller.width - width) / 2)
            y: 8
            width: Math.min(scroller.width, 640)

            GroupSwitchRow {
                objectName: "wizardSwitch:send_messages"
                width: parent.width
                label: "Membros podem enviar mensagens"
                isOn: wizard.canSendMessages
                onToggled: (value) => wizard.setPermission("send_messages", value)
            }
            GroupSwitchRow {
                objectName: "wizardSwitch:edit_group_settings"
                width: parent.width
                label: "Membros podem editar dados do grupo"
                isOn: wizard.canEditGroupSettings
                onToggled: (value) => wizard.setPermission("edit_group_settings", value)
            }
            GroupSwitchRow {
                objectName: "wizardSwitch:add_members"
                width: parent.width
                label: "Membros podem adicionar pessoas"
                isOn: wizard.canAddMembers
                onToggled: (value) => wizard.setPermission("add_members", value)
            }
            GroupSwitchRow {
                objectName: "wizardSwitch:remove_members"
                width: parent.width
                label: "Membros podem remover pessoas"
                isOn: wizard.canRemoveMembers
                onToggled: (value) => wizard.setPermission("remove_members", value)
            }
            GroupSwitchRow {
                objectName: "wizardSwitch:invite_link_or_qr"
                width: parent.width
                label: "Permitir link/QR de convite"
                isOn: wizard.canInviteLinkOrQr
                onToggled: (value) => wizard.setPermission("invite_link_or_qr", value)
            }
            GroupSwitchRow {
                objectName: "wizardSwitch:approve_new_members"
                width: parent.width
                label: "Pedir aprovação de admin para novos membros"
                isOn: wizard.requireApproveMembers
                onToggled: (value) => wizard.setPermission("approve_new_members", value)
            }
            Column {
                objectName: "wizardApprovals"
                visible: wizard.requireApproveMembers
                width: parent.width
                topPadding: 8
                Text {
                    objectName: "wizardApprovalsText"
                    x: 16
                    width: parent.width - 32
                    text: "Admins necessários para aprovar: " + wizard.approveMembersRequired
                    textFormat: Text.PlainText
                    color: AppTheme.onSurface
                    font: AppTheme.body
                }
                Slider {
                    id: slider
                    objectName: "wizardApprovalsSlider"
                    x: 8
                    width: parent.width - 16
                    from: 0
                    to: 5
                    stepSize: 1
                    snapMode: Slider.SnapAlways
                    value: wizard.approveMembersRequired
                    onMoved: wizard.setApprovers(value)
                    ToolTip {
                        parent: slider.handle
                        visible: slider.pressed
                        text: String(wizard.approveMembersRequired)
                    }
                }
            }
            Text {
                objectName: "wizardError"
                x: 16
                width: parent.width - 32
                topPadding: 12
                visible: wizard.errorText.length > 0
                text: wizard.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.error
                font: AppTheme.body
            }
        }
    }

    Rectangle {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: create.implicitHeight + 24
        color: AppTheme.surface
        BusyFilledButton {
            id: create
            objectName: "wizardCreate"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "Criar"
            busy: wizard.busy
            enabled: !wizard.busy
            onClicked: wizard.create()
        }
    }
}
