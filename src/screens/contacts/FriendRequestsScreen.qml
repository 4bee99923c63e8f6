import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The contact requests waiting for an answer: those the user received, with accept and
// decline, and those the user sent. The settings hub opens it as a page under its own bar,
// which this page names; the add-contact page opens above it under the same bar.
RoutedScreen {
    id: screen
    objectName: "friendRequestsScreen"
    readonly property string pageTitle: pages.depth > 1 ? AppLocalizations.addContactTitle
                                                        : AppLocalizations.friendRequestsTitle

    function openAddContact() {
        pages.push(addContactPage)
    }

    // Back closes the add-contact page first.
    function goBack() {
        if (pages.depth < 2)
            return false
        pages.pop()
        return true
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    ContactRequestsViewModel {
        id: requestsVm
        onSnack: (text) => snackBar.show(text)
    }
    AppIcons { id: icons }

    StackView {
        id: pages
        anchors.fill: parent
        initialItem: requestsPage
    }

    Component {
        id: addContactPage
        AddContactScreen {
            titleBarShown: false
            onSnack: (text) => snackBar.show(text)
            onSent: pages.pop()
        }
    }

    Component {
        id: requestsPage
        Item {
            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                ContactsTabBar {
                    id: tabs
                    Layout.fillWidth: true
                    ContactsTabButton { objectName: "requestsTab.received"; text: AppLocalizations.contactsReceived }
                    ContactsTabButton { objectName: "requestsTab.sent"; text: AppLocalizations.contactsSent }
                }
                StackLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    currentIndex: tabs.currentIndex

                    // "Recebidas"
                    Item {
                        clip: true
                        BusyRing {
                            anchors.centerIn: parent
                            visible: requestsVm.receivedStatus === "loading"
                            size: 32
                            stroke: 3
                            color: AppTheme.primary
                        }
                        ContactsErrorView {
                            anchors.centerIn: parent
                            visible: requestsVm.receivedStatus === "error"
                            message: requestsVm.receivedError
                            onRetry: requestsVm.refresh()
                        }
                        EmptyState {
                            objectName: "receivedEmpty"
                            anchors.centerIn: parent
                            visible: requestsVm.receivedStatus === "empty"
                            icon: icons.inbox
                            title: AppLocalizations.friendRequestsReceivedEmptyTitle
                            subtitle: AppLocalizations.friendRequestsReceivedEmptySubtitle
                        }
                        ContactRequestList {
                            anchors.fill: parent
                            visible: requestsVm.receivedStatus === "list"
                            answers: requestsVm
                            model: requestsVm.receivedRows
                            onDragEnded: if (contentY < -64) requestsVm.refresh()
                        }
                    }

                    // "Enviadas"
                    Item {
                        clip: true
                        BusyRing {
                            anchors.centerIn: parent
                            visible: requestsVm.sentStatus === "loading"
                            size: 32
                            stroke: 3
                            color: AppTheme.primary
                        }
                        ContactsErrorView {
                            anchors.centerIn: parent
                            visible: requestsVm.sentStatus === "error"
                            message: requestsVm.sentError
                            onRetry: requestsVm.reloadSent()
                        }
                        EmptyState {
                            objectName: "sentEmpty"
                            anchors.centerIn: parent
                            visible: requestsVm.sentStatus === "empty"
                            icon: icons.outbox
                            title: AppLocalizations.friendRequestsSentEmptyTitle
                            subtitle: AppLocalizations.friendRequestsSentEmptySubtitle
                        }
                        ContactRequestList {
                            anchors.fill: parent
                            visible: requestsVm.sentStatus === "list"
                            answers: requestsVm
                            sentChip: true
                            model: requestsVm.sentRows
                            onDragEnded: if (contentY < -64) requestsVm.reloadSent()
                        }
                    }
                }
            }

            RoundButton {
                id: newInvite
                objectName: "newInviteButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 16
                height: 52
                width: inviteRow.implicitWidth + 36
                background: Rectangle { radius: 16; color: AppTheme.primary }
                contentItem: Item {
                    Row {
                        id: inviteRow
                        anchors.centerIn: parent
                        spacing: 8
                        AppIcon { glyph: icons.personAdd; size: 22; color: AppTheme.onPrimary; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: AppLocalizations.friendRequestsNewInvite
                            textFormat: Text.PlainText
                            color: AppTheme.onPrimary
                            font.family: AppTheme.body.family
                            font.pixelSize: AppTheme.body.pixelSize
                            font.weight: Font.DemiBold
                        }
                    }
                }
                onClicked: screen.openAddContact()
            }
        }
    }

    ContactsSnackBar { id: snackBar }

    // The received requests are fetched once the page is up.
    Component.onCompleted: Qt.callLater(requestsVm.refreshQuietly)
}
