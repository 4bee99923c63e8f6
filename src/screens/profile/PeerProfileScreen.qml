import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// Another user's profile ("/profile/:peer"): the card, the about text, a nickname kept on
// this device, the entries to the shared media and the favourite messages, and the private
// notes (a notice for bots). Two columns from 720 px.
RoutedScreen {
    id: screen
    objectName: "peerProfileScreen"

    AppIcons { id: icons }

    PeerProfileViewModel {
        id: peerVm
        peer: screen.routeArguments.peer !== undefined ? screen.routeArguments.peer : ""
    }

    // Opens the shared media on one of its tabs (0 media, 1 links, 2 documents).
    function openGallery(tab) {
        const page = pages.openScreen("MediaGalleryScreen", "Mídia, links e documentos",
                                      { contact: peerVm.username, tab: tab }, true)
        return page
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    MediaViewers {
        id: viewers
        objectName: "peerViewers"
    }

    ProfilePageStack {
        id: pages
        anchors.fill: parent
        navigation: screen.navigation
        initialItem: peerPage
    }

    Component {
        id: peerPage
        Item {
            Rectangle {
                id: bar
                anchors.left: parent.left
                anchors.right: parent.right
                height: AppTheme.appBarHeight
                color: AppTheme.surface
                z: 1
                ToolButton {
                    id: back
                    objectName: "peerBack"
                    anchors.left: parent.left
                    anchors.leftMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: AppIcon { glyph: icons.arrowBack; size: 22 }
                    onClicked: {
                        if (!screen.navigation)
                            return
                        if (screen.navigation.canPop)
                            screen.navigation.pop()
                        else
                            screen.navigation.go("/")
                    }
                }
                Text {
                    anchors.left: back.right
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Perfil"
                    textFormat: Text.PlainText
                    color: AppTheme.onSurface
                    font.family: AppTheme.title.family
                    font.pixelSize: AppTheme.title.pixelSize
                    font.weight: Font.Bold
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: AppTheme.dividerThickness
                    color: AppTheme.divider
                }
            }

            BusyIndicator {
                anchors.centerIn: parent
                running: peerVm.loading
                visible: peerVm.loading
            }
            Column {
                objectName: "peerError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: 12
                visible: !peerVm.loading && !peerVm.hasProfile && peerVm.errorText.length > 0
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    glyph: icons.errorOutline
                    size: 48
                    color: AppTheme.error
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: peerVm.errorText
                    textFormat: Text.PlainText
                    color: AppTheme.onSurface
                    font: AppTheme.body
                }
            }

            Flickable {
                id: scroller
                objectName: "peerScroller"
                anchors.top: bar.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                visible: peerVm.hasProfile
                contentWidth: width
                contentHeight: body.implicitHeight + 48
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                readonly property bool twoColumns: width >= 720

                ColumnLayout {
                    id: body
                    objectName: "peerBody"
                    x: Math.max(16, (scroller.width - width) / 2)
                    y: 16
                    width: Math.min(scroller.width - 32, 1100)
                    spacing: 16

                    ProfileHeaderCard {
                        Layout.fillWidth: true
                        Layout.preferredHeight: implicitHeight
                        effectiveName: peerVm.effectiveName
                        username: peerVm.username
                        avatarUrl: peerVm.avatarUrl
                        coverUrl: peerVm.coverUrl
                        // Either picture opens full screen, when there is one.
                        coverTappable: true
                        avatarTappable: true
                        onCoverTapped: viewers.openImages([peerVm.coverUrl], 0, [], "Capa")
                        onAvatarTapped: viewers.openImages([peerVm.avatarUrl], 0, [], peerVm.effectiveName)
                    }

                    GridLayout {
                        objectName: "peerColumns"
                        Layout.fillWidth: true
                        columns: scroller.twoColumns ? 2 : 1
                        columnSpacing: 16
                        rowSpacing: 16

                        ColumnLayout {
                            objectName: "peerLeftColumn"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignTop
                            spacing: 16

                            SectionCard {
                                Layout.fillWidth: true
                                Layout.preferredHeight: implicitHeight
                                caption: "Sobre"
                                Text {
                                    objectName: "peerAbout"
                                    width: parent.width
                                    text: peerVm.aboutText
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    color: AppTheme.onSurface
                                    font: AppTheme.body
                                }
                            }

                            SectionCard {
                                objectName: "nicknameCard"
                                Layout.fillWidth: true
                                Layout.preferredHeight: implicitHeight
                                caption: "Apelido"
                                Column {
                                    width: parent.width
                                    spacing: 10
                                    Text {
                                        width: parent.width
                                        text: "Um nome só seu para este contato (fica salvo neste aparelho)."
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        color: AppTheme.onSurfaceVariant
                                        font: AppTheme.bodySmall
                                    }
                                    TextField {
                                        objectName: "nicknameField"
                                        width: parent.width
                                        enabled: !peerVm.nicknameSaving
                                        placeholderText: "Ex.: Maria do financeiro"
                                        maximumLength: 60
                                        selectByMouse: true
                                        leftPadding: 12
                                        rightPadding: 12
                                        topPadding: 10
                                        bottomPadding: 10
                                        font: AppTheme.bodyLarge
                                        color: AppTheme.onSurface
                                        placeholderTextColor: AppTheme.onSurfaceVariant
                                        text: peerVm.nicknameText
                                        background: Rectangle {
                                            radius: 12
                                            color: AppTheme.surfaceContainer
                                            border.width: parent.activeFocus ? 2 : 1
                                            border.color: parent.activeFocus ? AppTheme.primary : AppTheme.outline
                                        }
                                        onTextEdited: peerVm.nicknameText = text
                                    }
                                    Item {
                                        objectName: "nicknameShowInListsRow"
                                        width: parent.width
                                        height: Math.max(showInLists.implicitHeight, showInListsText.implicitHeight)
                                        enabled: !peerVm.nicknameSaving
                                        CheckBox {
                                            id: showInLists
                                            objectName: "nicknameShowInLists"
                                            x: -8
                                            anchors.verticalCenter: parent.verticalCenter
                                            checked: peerVm.showInLists
                                            onToggled: peerVm.showInLists = checked
                                        }
                                        Text {
                                            id: showInListsText
                                            anchors.left: showInLists.right
                                            anchors.right: parent.right
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: "Mostrar apelido na lista de conversas e contatos"
                                            textFormat: Text.PlainText
                                            wrapMode: Text.Wrap
                                            color: AppTheme.onSurface
                                            font: AppTheme.body
                                        }
                                        MouseArea {
                                            anchors.fill: showInListsText
                                            onClicked: peerVm.showInLists = !peerVm.showInLists
                                        }
                                    }
                                    SaveRow {
                                        objectName: "nicknameSave"
                                        width: parent.width
                                        saving: peerVm.nicknameSaving
                                        status: peerVm.nicknameError.length > 0 ? peerVm.nicknameError
                                              : peerVm.nicknameSaved ? "Salvo com sucesso" : ""
                                        statusColor: peerVm.nicknameError.length > 0 ? AppTheme.error : AppTheme.primary
                                        onSave: peerVm.saveNickname()
                                    }
                                }
                            }
                        }

                        ColumnLayout {
                            objectName: "peerRightColumn"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignTop
                            spacing: 12

                            Button {
                                objectName: "peerGallery"
                                Layout.fillWidth: true
                                flat: false
                                contentItem: Row {
                                    spacing: 10
                                    AppIcon { glyph: "\ue413"; size: 20; color: AppTheme.primary; anchors.verticalCenter: parent.verticalCenter }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: "Mídia, links e documentos"
                                        textFormat: Text.PlainText
                                        color: AppTheme.onSurface
                                        font: AppTheme.bodyLarge
                                    }
                                }
                                topPadding: 14
                                bottomPadding: 14
                                leftPadding: 16
                                background: Rectangle { radius: 12; color: AppTheme.primaryContainer }
                                onClicked: pages.openScreen("MediaGalleryScreen", "Mídia, links e documentos",
                                                            { contact: peerVm.username })
                            }
                            Button {
                                objectName: "peerFavorites"
                                Layout.fillWidth: true
                                contentItem: Row {
                                    spacing: 10
                                    AppIcon { glyph: "\ue838"; size: 20; color: AppTheme.primary; anchors.verticalCenter: parent.verticalCenter }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: "Mensagens favoritas"
                                        textFormat: Text.PlainText
                                        color: AppTheme.onSurface
                                        font: AppTheme.bodyLarge
                                    }
                                }
                                topPadding: 14
                                bottomPadding: 14
                                leftPadding: 16
                                background: Rectangle { radius: 12; color: AppTheme.primaryContainer }
                                onClicked: pages.openScreen("FavoritesScreen", "Mensagens favoritas",
                                                            { peer: peerVm.username, title: peerVm.effectiveName })
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                Layout.preferredHeight: AppTheme.dividerThickness
                                color: AppTheme.divider
                            }

                            SectionCard {
                                objectName: "botNotesCard"
                                visible: peerVm.isBot
                                Layout.fillWidth: true
                                Layout.preferredHeight: implicitHeight
                                caption: "Notas"
                                glyph: "\uf06c"
                                Text {
                                    width: parent.width
                                    text: "Notas não disponíveis para bots."
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    color: AppTheme.onSurfaceVariant
                                    font: AppTheme.body
                                }
                            }

                            SectionCard {
                                objectName: "notesCard"
                                visible: !peerVm.isBot
                                Layout.fillWidth: true
                                Layout.preferredHeight: implicitHeight
                                caption: "Notas"
                                Column {
                                    width: parent.width
                                    spacing: 10
                                    Text {
                                        width: parent.width
                                        text: "Só você vê as notas deste contato"
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        color: AppTheme.onSurfaceVariant
                                        font: AppTheme.bodySmall
                                    }
                                    TextArea {
                                        id: notesField
                                        objectName: "notesField"
                                        width: parent.width
                                        enabled: !peerVm.notesSaving
                                        placeholderText: "Lembretes sobre este contato…"
                                        wrapMode: TextEdit.Wrap
                                        selectByMouse: true
                                        textFormat: TextEdit.PlainText
                                        leftPadding: 12
                                        rightPadding: 12
                                        topPadding: 10
                                        bottomPadding: 10
                                        font: AppTheme.bodyLarge
                                        color: AppTheme.onSurface
                                        placeholderTextColor: AppTheme.onSurfaceVariant
                                        readonly property real lineHeight: AppTheme.bodyLarge.pixelSize * 1.4
                                        height: Math.min(Math.max(implicitHeight, 5 * lineHeight + topPadding + bottomPadding),
                                                         8 * lineHeight + topPadding + bottomPadding)
                                        text: peerVm.notesText
                                        onTextChanged: if (text !== peerVm.notesText) peerVm.notesText = text
                                        background: Rectangle {
                                            radius: 12
                                            color: AppTheme.surfaceContainer
                                            border.width: notesField.activeFocus ? 2 : 1
                                            border.color: notesField.activeFocus ? AppTheme.primary : AppTheme.outline
                                        }
                                    }
                                    SaveRow {
                                        objectName: "notesSave"
                                        width: parent.width
                                        saving: peerVm.notesSaving
                                        status: peerVm.notesError.length > 0 ? peerVm.notesError
                                              : peerVm.notesSaved ? "Salvo com sucesso" : ""
                                        statusColor: peerVm.notesError.length > 0 ? AppTheme.error : AppTheme.primary
                                        onSave: peerVm.saveNotes()
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
