import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// "/archived": the archived conversations, with the rows of the conversation list. Opening a
// row pushes its chat above this page; "Desarquivar" in a row's menu sends it back to the
// conversation list. The active custom list narrows this page too.
RoutedScreen {
    id: screen
    objectName: "archivedScreen"
    readonly property color brand: "#20A078"

    ConversationListViewModel {
        id: vm
        objectName: "archivedViewModel"
        archivedOnly: true
        onNotice: text => snack.show(text)
    }
    ConversationIcons { id: icons }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.surface
    }

    function openChat(id) {
        if (screen.navigation)
            screen.navigation.push("/chat/" + id)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: AppTheme.appBarHeight
            color: AppTheme.surface
            Text {
                objectName: "archivedTitle"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: "Arquivados"
                textFormat: Text.PlainText
                color: AppTheme.onSurface
                font.family: AppTheme.title.family
                font.pixelSize: AppTheme.title.pixelSize
                font.weight: Font.Bold
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: AppTheme.divider
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            BusyRing {
                objectName: "archivedLoading"
                anchors.centerIn: parent
                visible: vm.loading
                size: 32
                stroke: 3
                color: screen.brand
            }

            EmptyState {
                objectName: "archivedError"
                anchors.centerIn: parent
                visible: vm.failed
                icon: icons.errorOutline
                title: "Não foi possível carregar os arquivados."
                subtitle: vm.failureText
                actionLabel: "Tentar de novo"
                actionEnabled: true
                onAction: vm.retry()
            }

            ListView {
                id: rows
                objectName: "archivedRows"
                anchors.fill: parent
                visible: !vm.loading && !vm.failed && count > 0
                model: vm.rows
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.DragOverBounds
                header: Item {
                    width: rows.width
                    height: vm.refreshing ? 36 : 0
                    BusyRing {
                        anchors.centerIn: parent
                        visible: vm.refreshing
                        size: 22
                        color: screen.brand
                    }
                }
                delegate: ConversationTile {
                    width: ListView.view.width
                    showDivider: index < ListView.view.count - 1
                    onOpened: screen.openChat(conversationId)
                    onOptionsRequested: anchor => rowMenus.openRowMenu(conversationId, anchor)
                }
            }

            PullToRefresh {
                list: rows
                onRefresh: vm.refresh()
            }

            EmptyState {
                objectName: "archivedEmpty"
                anchors.centerIn: parent
                visible: !vm.loading && !vm.failed && rows.count === 0
                icon: icons.archive
                title: "Nenhuma conversa arquivada"
                subtitle: "Conversas que você arquivar aparecem aqui. Deslize uma conversa para a esquerda para desarquivar."
            }
        }
    }

    ListSnackBar { id: snack }

    ConversationRowMenus {
        id: rowMenus
        listViewModel: vm
        onNewListNamed: (forConversation, name) => vm.createListFor(forConversation, name)
    }
}
