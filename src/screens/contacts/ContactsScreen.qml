import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The contacts page ("/contacts"): the accepted contacts with the alphabet index, or the
// server's search results while a search text is set, and the pending requests, received
// and sent. The add-contact page opens above it.
RoutedScreen {
    id: screen
    objectName: "contactsScreen"

    function openAddContact() {
        pages.push(addContactPage)
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    ContactsViewModel { id: contacts }
    ContactRequestsViewModel {
        id: requestsVm
        onSnack: (text) => snackBar.show(text)
    }
    AppIcons { id: icons }

    StackView {
        id: pages
        anchors.fill: parent
        initialItem: contactsPage
    }

    Component {
        id: addContactPage
        AddContactScreen {
            canGoBack: true
            onBack: pages.pop()
            onSnack: (text) => snackBar.show(text)
            onSent: pages.pop()
        }
    }

    Component {
        id: contactsPage
        Item {
            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                ContactsTopBar {
                    Layout.fillWidth: true
                    title: AppLocalizations.contactsTitle
                }
                ContactsSearchField {
                    id: search
                    objectName: "contactsSearch"
                    Layout.fillWidth: true
                    Layout.margins: 12
                    Layout.bottomMargin: 4
                    // The field starts empty; the list may still follow an earlier search.
                    onTextEdited: contacts.searchText = text
                    onCleared: {
                        text = ""
                        contacts.clearSearch()
                    }
                }
                ContactsTabBar {
                    id: tabs
                    Layout.fillWidth: true
                    ContactsTabButton { objectName: "contactsTab.accepted"; text: AppLocalizations.contactsTabAccepted }
                    ContactsTabButton { objectName: "contactsTab.pending"; text: AppLocalizations.contactsTabPending }
                }
                StackLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    currentIndex: tabs.currentIndex

                    // "Aceitos"
                    Item {
                        id: acceptedTab
                        clip: true

                        BusyRing {
                            anchors.centerIn: parent
                            visible: contacts.status === "loading"
                            size: 32
                            stroke: 3
                            color: AppTheme.primary
                        }
                        ContactsErrorView {
                            anchors.centerIn: parent
                            visible: contacts.status === "error"
                            message: contacts.errorText
                            onRetry: contacts.refresh()
                        }
                        EmptyState {
                            objectName: "contactsEmpty"
                            anchors.centerIn: parent
                            visible: contacts.status === "empty"
                            icon: icons.people
                            title: AppLocalizations.contactsEmptyTitle
                            subtitle: AppLocalizations.contactsEmptySubtitle
                        }
                        ListView {
                            id: acceptedList
                            objectName: "acceptedList"
                            anchors.fill: parent
                            anchors.rightMargin: indexBar.visible ? indexBar.width : 0
                            visible: contacts.status === "list"
                            model: contacts.rows
                            boundsBehavior: Flickable.DragOverBounds
                            onDragEnded: if (contentY < -64) contacts.refresh()
                            header: ContactsRefreshHeader { width: acceptedList.width; active: contacts.refreshing }
                            delegate: Item {
                                id: row
                                required property string kind
                                required property string title
                                required property string subtitle
                                required property string avatarUrl
                                required property string contactName
                                required property string unreadBadge
                                width: ListView.view.width
                                height: kind === "header" ? 30 : 68

                                Rectangle {
                                    anchors.fill: parent
                                    visible: row.kind === "header"
                                    color: AppTheme.surface
                                    Text {
                                        objectName: "sectionHeader:" + row.title
                                        anchors.left: parent.left
                                        anchors.leftMargin: 16
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: row.title
                                        textFormat: Text.PlainText
                                        color: AppTheme.primary
                                        font.family: AppTheme.body.family
                                        font.pixelSize: AppTheme.body.pixelSize
                                        font.weight: Font.Bold
                                    }
                                }
                                ContactTile {
                                    objectName: "contactTile:" + row.contactName
                                    anchors.fill: parent
                                    visible: row.kind !== "header"
                                    title: row.title
                                    subtitle: row.subtitle
                                    avatarUrl: row.avatarUrl
                                    tappable: true
                                    onTapped: if (screen.navigation) screen.navigation.push(contacts.chatLocation(row.contactName))

                                    Rectangle {
                                        objectName: "unreadBadge"
                                        visible: row.unreadBadge.length > 0
                                        width: Math.max(height, badgeText.implicitWidth + 12)
                                        height: badgeText.implicitHeight + 4
                                        radius: height / 2
                                        color: AppTheme.primary
                                        Text {
                                            id: badgeText
                                            anchors.centerIn: parent
                                            text: row.unreadBadge
                                            textFormat: Text.PlainText
                                            color: AppTheme.onPrimary
                                            font.family: AppTheme.caption.family
                                            font.pixelSize: AppTheme.caption.pixelSize
                                            font.weight: Font.Bold
                                        }
                                    }
                                }
                            }

                            NumberAnimation {
                                id: jump
                                target: acceptedList
                                property: "contentY"
                                duration: 200
                                easing.type: Easing.OutCubic
                            }
                            // Brings a section's header to the top of the list.
                            function jumpTo(letter) {
                                const row = contacts.headerRow(letter)
                                if (row < 0)
                                    return
                                jump.stop()
                                const from = contentY
                                positionViewAtIndex(row, ListView.Beginning)
                                const to = contentY
                                contentY = from
                                jump.from = from
                                jump.to = to
                                jump.start()
                            }
                        }
                        AlphabetIndexBar {
                            id: indexBar
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.bottom: parent.bottom
                            visible: !contacts.searching && contacts.status === "list"
                            letters: contacts.indexLetters
                            activeLetters: contacts.sectionLetters
                            onPosition: (y, barHeight) => {
                                const letter = contacts.indexLetterAt(y, barHeight)
                                if (letter.length > 0)
                                    acceptedList.jumpTo(letter)
                            }
                            onReleased: contacts.indexReleased()
                        }
                    }

                    // "Pendentes"
                    Item {
                        clip: true

                        BusyRing {
                            anchors.centerIn: parent
                            visible: requestsVm.pendingStatus === "loading"
                            size: 32
                            stroke: 3
                            color: AppTheme.primary
                        }
                        ContactsErrorView {
                            anchors.centerIn: parent
                            visible: requestsVm.pendingStatus === "error"
                            message: requestsVm.receivedError
                            onRetry: requestsVm.refresh()
                        }
                        EmptyState {
                            objectName: "pendingEmpty"
                            anchors.centerIn: parent
                            visible: requestsVm.pendingStatus === "empty"
                            icon: icons.inbox
                            title: AppLocalizations.contactsPendingEmptyTitle
                            subtitle: AppLocalizations.contactsPendingEmptySubtitle
                        }
                        ContactRequestList {
                            anchors.fill: parent
                            visible: requestsVm.pendingStatus === "list"
                            answers: requestsVm
                            model: requestsVm.pendingRows
                            onDragEnded: if (contentY < -64) requestsVm.refreshAll()
                        }
                    }
                }
            }

            RoundButton {
                objectName: "addContactButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 30
                anchors.bottomMargin: 16
                width: 56
                height: 56
                radius: 16
                contentItem: AppIcon { glyph: icons.personAdd; size: 24; color: AppTheme.onPrimary }
                background: Rectangle { radius: 16; color: AppTheme.primary }
                ToolTip.visible: hovered
                ToolTip.text: AppLocalizations.addContactTitle
                onClicked: screen.openAddContact()
            }
        }
    }

    ContactsSnackBar { id: snackBar }
}
