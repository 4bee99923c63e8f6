import QtQuick
import QtQuick.Controls
import Kova

// The own profile and the settings hub ("/profile"): the profile card, seven entries and
// the version line. Sign-out asks first and then lands on the sign-in screen.
RoutedScreen {
    id: screen
    objectName: "profileScreen"

    AppIcons { id: icons }

    ProfileHubViewModel {
        id: hub
        onSignedOut: if (screen.navigation) screen.navigation.go("/login")
        onNotice: (text) => snack.show(text)
    }

    // Back from the edit page: show what the repository holds now.
    StackView.onActivated: hub.refresh()

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    ProfilePageStack {
        id: pages
        anchors.fill: parent
        navigation: screen.navigation
        initialItem: hubPage
    }

    Component {
        id: hubPage
        Item {
            BusyIndicator {
                objectName: "profileLoading"
                anchors.centerIn: parent
                running: hub.loading
                visible: hub.loading
            }

            Column {
                objectName: "profileError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: 12
                visible: !hub.loading && !hub.hasProfile && hub.errorText.length > 0
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    glyph: icons.errorOutline
                    size: 48
                    color: AppTheme.error
                }
                Text {
                    objectName: "profileErrorText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: hub.errorText
                    textFormat: Text.PlainText
                    color: AppTheme.onSurface
                    font: AppTheme.body
                }
                Button {
                    objectName: "profileRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Tentar de novo"
                    font: AppTheme.bodyLarge
                    onClicked: hub.retry()
                }
            }

            Flickable {
                id: scroller
                anchors.fill: parent
                visible: hub.hasProfile
                contentWidth: width
                contentHeight: column.implicitHeight + 48
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: column
                    x: Math.max(16, (scroller.width - width) / 2)
                    y: 16
                    width: Math.min(scroller.width - 32, 720)
                    spacing: 16

                    Row {
                        spacing: 12
                        width: parent.width
                        RoundButton {
                            objectName: "profileBack"
                            width: 40
                            height: 40
                            radius: 10
                            anchors.verticalCenter: parent.verticalCenter
                            contentItem: AppIcon { glyph: icons.arrowBack; size: 20 }
                            onClicked: if (screen.navigation) screen.navigation.go("/")
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                text: "Configurações"
                                textFormat: Text.PlainText
                                color: AppTheme.onSurface
                                font.family: AppTheme.title.family
                                font.pixelSize: AppTheme.title.pixelSize
                                font.weight: Font.Bold
                            }
                            Text {
                                text: "Perfil e preferências"
                                textFormat: Text.PlainText
                                color: AppTheme.onSurfaceVariant
                                font: AppTheme.bodySmall
                            }
                        }
                    }

                    ProfileHeaderCard {
                        width: parent.width
                        effectiveName: hub.effectiveName
                        username: hub.username
                        avatarUrl: hub.avatarUrl
                        coverUrl: hub.coverUrl
                    }

                    Rectangle {
                        width: parent.width
                        height: rows.implicitHeight
                        radius: 18
                        color: AppTheme.surface
                        border.width: 1
                        border.color: AppTheme.divider
                        clip: true
                        Column {
                            id: rows
                            width: parent.width
                            Repeater {
                                model: [
                                    { key: "edit", glyph: "\ue7fd", tile: "#D8DCEE", icon: "", title: "Perfil",
                                      subtitle: "Nome, foto do perfil, sobre e nome de usuário" },
                                    { key: "requests", glyph: "\uebcb", tile: "#FFEAB6", icon: "#B87600",
                                      title: "Solicitações de amizades",
                                      subtitle: "Aceitar ou recusar pedidos; ver convites enviados pendentes" },
                                    { key: "contacts", glyph: "\ue7fe", tile: "#D7F4D9", icon: "#0E8C2C",
                                      title: "Adicionar usuários",
                                      subtitle: "Enviar convite pelo nome de usuário e mensagem opcional" },
                                    { key: "offline", glyph: "\ue0ca", tile: "#CDE3FF", icon: "#1A56DB", title: "Conversas",
                                      subtitle: "Definir o tempo de sincronização do histórico offline neste dispositivo" },
                                    { key: "permissions", glyph: "\ue897", tile: "#E7D7C2", icon: "#8A5A2B", title: "Permissões",
                                      subtitle: "Notificações, câmera e microfone" },
                                    { key: "notifications", glyph: "\ue7f4", tile: "#FCE7C2", icon: "#B7791F",
                                      title: "Notificações",
                                      subtitle: "Escolher avisos: mensagens, grupos, ligações e vídeo" },
                                    { key: "signOut", glyph: "\ue9ba", tile: "#FCD9D9", icon: "#C03434", title: "Sair",
                                      subtitle: "Encerrar sessão neste dispositivo" }
                                ]
                                delegate: Column {
                                    required property var modelData
                                    required property int index
                                    width: rows.width
                                    Rectangle {
                                        visible: index > 0
                                        width: parent.width
                                        height: AppTheme.dividerThickness
                                        color: AppTheme.divider
                                    }
                                    SettingsRow {
                                        objectName: "hubRow." + modelData.key
                                        width: parent.width
                                        glyph: modelData.glyph
                                        tileColor: modelData.tile
                                        iconColor: modelData.icon.length > 0 ? modelData.icon : AppTheme.onSurfaceVariant
                                        title: modelData.title
                                        subtitle: modelData.subtitle
                                        onClicked: screen.open(modelData.key)
                                    }
                                }
                            }
                        }
                    }

                    Text {
                        objectName: "profileVersion"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: hub.versionText
                        textFormat: Text.PlainText
                        color: AppTheme.onSurfaceVariant
                        font: AppTheme.caption
                    }
                }
            }
        }
    }

    function open(key) {
        const nav = screen.navigation
        switch (key) {
        case "edit": if (nav) nav.push("/profile/edit"); break
        case "requests": pages.openScreen("FriendRequestsScreen", "Solicitações de amizades", {}); break
        case "contacts": if (nav) nav.go("/contacts"); break
        case "offline": if (nav) nav.go("/settings/offline"); break
        case "permissions": pages.openScreen("PermissionsScreen", "Permissões", {}); break
        case "notifications": pages.openScreen("NotificationSettingsScreen", "Notificações", {}); break
        case "signOut": signOutDialog.open(); break
        }
    }

    AppDialog {
        id: signOutDialog
        objectName: "signOutDialog"
        width: Math.min(screen.width - 48, 360)
        header: Text {
            leftPadding: 24
            topPadding: 20
            text: "Sair"
            textFormat: Text.PlainText
            color: AppTheme.onSurface
            font.family: AppTheme.title.family
            font.pixelSize: AppTheme.title.pixelSize
            font.weight: Font.Bold
        }
        contentItem: Text {
            text: "Deseja sair da sua conta?"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.onSurface
            font: AppTheme.body
        }
        footer: DialogButtonBox {
            background: null
            Button {
                objectName: "signOutCancel"
                text: "Cancelar"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "signOutConfirm"
                text: "Sair"
                flat: true
                contentItem: Text {
                    text: "Sair"
                    textFormat: Text.PlainText
                    color: AppTheme.error
                    font.family: AppTheme.bodyLarge.family
                    font.pixelSize: AppTheme.bodyLarge.pixelSize
                    font.weight: Font.Bold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: hub.signOut()
    }

    ProfileSnackBar { id: snack }
}
