import QtQuick
import QtQuick.Controls
import Kova

// A group's information ("/group/:id/info"): the cover and photo, the name and summary,
// the entries to the settings, the invite link, the favourite messages and the way out,
// and the members with the actions that the user's role and the group allow.
RoutedScreen {
    id: screen
    objectName: "groupInfoScreen"

    AppIcons { id: icons }

    GroupInfoViewModel {
        id: info
        conversationId: screen.routeArguments && screen.routeArguments.conversationId !== undefined
                        ? screen.routeArguments.conversationId : 0
        onNotice: (text) => snack.show(text)
        onLeft: if (screen.navigation) screen.navigation.go("/")
    }

    function close() {
        if (pages.depth > 1) {
            pages.pop()
            return
        }
        if (screen.navigation && screen.navigation.canPop)
            screen.navigation.pop()
        else if (screen.navigation)
            screen.navigation.go("/")
    }

    function askMemberAction(userName, action) {
        const question = info.confirmationFor(userName, action)
        if (question.length === 0) {
            info.runMemberAction(userName, action)
            return
        }
        memberConfirm.userName = userName
        memberConfirm.action = action
        memberConfirm.message = question
        memberConfirm.open()
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    StackView {
        id: pages
        anchors.fill: parent
        initialItem: infoPage
    }

    Component {
        id: infoPage
        Item {
            TitledTopBar {
                id: bar
                anchors.left: parent.left
                anchors.right: parent.right
                title: "Dados do grupo"
                onBack: screen.close()
            }

            BusyIndicator {
                anchors.centerIn: parent
                running: info.loading
                visible: info.loading
            }
            EmptyState {
                objectName: "groupInfoError"
                anchors.centerIn: parent
                visible: info.errorText.length > 0
                icon: icons.errorOutline
                title: "Falha ao carregar grupo."
                subtitle: info.errorText
                actionLabel: "Tentar novamente"
                actionEnabled: true
                onAction: info.retry()
            }

            ListView {
                id: list
                objectName: "groupMembersList"
                anchors.top: bar.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                visible: info.hasGroup
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                model: info.members
                header: Column {
                    width: list.width

                    Item {
                        width: parent.width
                        height: 200
                        GroupImage {
                            objectName: "groupCover"
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            height: parent.height - 36
                            url: info.coverUrl
                            Rectangle {
                                anchors.fill: parent
                                color: AppTheme.surfaceContainerHighest
                            }
                        }
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.bottom: parent.bottom
                            width: 90
                            height: 90
                            radius: 45
                            color: AppTheme.surface
                            GroupImage {
                                objectName: "groupPhoto"
                                anchors.centerIn: parent
                                width: 84
                                height: 84
                                radius: 42
                                url: info.avatarUrl
                                Avatar {
                                    anchors.fill: parent
                                    name: info.title
                                    diameter: 84
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "groupTitle"
                        width: parent.width
                        topPadding: 12
                        horizontalAlignment: Text.AlignHCenter
                        text: info.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.onSurface
                        font.family: AppTheme.headlineSmall.family
                        font.pixelSize: AppTheme.headlineSmall.pixelSize
                        font.weight: Font.Bold
                    }
                    Text {
                        objectName: "groupSummary"
                        width: parent.width
                        topPadding: 4
                        bottomPadding: 12
                        horizontalAlignment: Text.AlignHCenter
                        text: info.summary
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.onSurfaceVariant
                        font: AppTheme.body
                    }
                    GroupEntryRow {
                        objectName: "groupSettingsEntry"
                        width: parent.width
                        visible: info.canEditSettings
                        glyph: icons.settings
                        title: "Configurações do grupo"
                        subtitle: "Nome, foto e permissões"
                        chevron: true
                        onClicked: screen.navigation.push("/group/" + info.conversationId + "/settings")
                    }
                    GroupEntryRow {
                        objectName: "groupInviteEntry"
                        width: parent.width
                        visible: info.canEditSettings
                        glyph: icons.link
                        title: "Link de convite"
                        chevron: true
                        onClicked: screen.navigation.push("/group/" + info.conversationId + "/invite", info.inviteToken)
                    }
                    GroupEntryRow {
                        objectName: "groupFavoritesEntry"
                        width: parent.width
                        glyph: icons.star
                        title: "Mensagens favoritas"
                        onClicked: pages.push(favoritesPage)
                    }
                    GroupEntryRow {
                        objectName: "groupLeaveEntry"
                        width: parent.width
                        glyph: icons.exitToApp
                        title: "Sair do grupo"
                        colour: AppTheme.error
                        onClicked: leaveConfirm.open()
                    }
                    Rectangle {
                        width: parent.width
                        height: AppTheme.dividerThickness
                        color: AppTheme.divider
                    }
                    Item {
                        width: parent.width
                        height: Math.round(48 * AppTheme.fontScale)
                        Text {
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Membros"
                            textFormat: Text.PlainText
                            color: AppTheme.onSurface
                            font.family: AppTheme.titleSmall.family
                            font.pixelSize: AppTheme.titleSmall.pixelSize
                            font.weight: Font.Bold
                        }
                        Button {
                            objectName: "groupAddMembers"
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            visible: info.canAddMembers
                            flat: true
                            contentItem: Row {
                                spacing: 6
                                AppIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    glyph: icons.personAdd
                                    size: 18
                                    color: AppTheme.primary
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Adicionar"
                                    textFormat: Text.PlainText
                                    color: AppTheme.primary
                                    font: AppTheme.body
                                }
                            }
                            onClicked: addMembersSheet.open()
                        }
                    }
                }
                delegate: MemberTile {
                    objectName: "memberTile:" + userName
                    width: ListView.view.width
                    onActionChosen: (action) => screen.askMemberAction(userName, action)
                }
            }
        }
    }

    Component {
        id: favoritesPage
        Item {
            TitledTopBar {
                id: favoritesBar
                anchors.left: parent.left
                anchors.right: parent.right
                title: info.rawTitle.trim().length > 0 ? "Favoritas · " + info.rawTitle : "Mensagens favoritas"
                onBack: pages.pop()
            }
            Loader {
                anchors.top: favoritesBar.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                Component.onCompleted: {
                    const properties = { routeArguments: { conversationId: info.conversationId, title: info.rawTitle },
                                         navigation: screen.navigation }
                    if (!ScreenRegistry.hasView("FavoritesScreen"))
                        properties.screenName = "FavoritesScreen"
                    setSource(ScreenRegistry.viewFor("FavoritesScreen"), properties)
                }
            }
        }
    }

    // The contacts that are not members yet; the chosen ones join in the order they were ticked.
    ActionBottomSheet {
        id: addMembersSheet
        objectName: "groupAddMembersSheet"
        fraction: 0.7
        minFraction: 0.4
        maxFraction: 1.0
        sheetContent: RecipientsSheet {
            mode: "addMembers"
            excludedUserNames: info.memberNames
            onConfirmed: (receivers, groupIds) => {
                addMembersSheet.close()
                info.addMembers(receivers)
            }
        }
    }

    GroupConfirmDialog {
        id: memberConfirm
        objectName: "memberConfirmDialog"
        property string userName: ""
        property string action: ""
        onConfirmed: info.runMemberAction(userName, action)
    }
    GroupConfirmDialog {
        id: leaveConfirm
        objectName: "leaveConfirmDialog"
        heading: "Sair do grupo"
        message: "Tem certeza que deseja sair de \"" + info.rawTitle + "\"?"
        confirmLabel: "Sair"
        onConfirmed: info.leave()
    }

    NoticeBar {
        id: snack
        objectName: "groupInfoSnack"
    }

    Keys.onEscapePressed: screen.close()
}
