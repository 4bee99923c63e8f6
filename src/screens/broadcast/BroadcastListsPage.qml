import QtQuick
import QtQuick.Controls
import Kova

// The user's broadcast lists, in the server's order; pulling down reads them again.
Item {
    id: page
    objectName: "broadcastListsPage"
    signal open(var listId)
    signal create()

    AppIcons { id: icons }

    BroadcastListsViewModel { id: lists }

    TitledTopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Transmissões"
        showBack: false
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: lists.loading
        visible: lists.loading
    }
    EmptyState {
        objectName: "broadcastListsError"
        anchors.centerIn: parent
        visible: lists.errorText.length > 0 && !lists.loading
        icon: icons.errorOutline
        title: "Falha ao carregar listas."
        subtitle: lists.errorText
    }
    EmptyState {
        objectName: "broadcastListsEmpty"
        anchors.centerIn: parent
        visible: lists.empty && lists.errorText.length === 0
        icon: icons.campaign
        title: "Nenhuma lista de transmissão."
        subtitle: "Crie uma para enviar a mesma mensagem a várias pessoas."
        actionLabel: "Criar"
        actionEnabled: true
        onAction: page.create()
    }

    ListView {
        id: list
        objectName: "broadcastListsList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: lists.lists
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: if (contentY < -72) lists.refresh()
        header: Item {
            width: list.width
            height: lists.refreshing ? 48 : 0
            BusyIndicator {
                anchors.centerIn: parent
                width: 28
                height: 28
                running: lists.refreshing
                visible: lists.refreshing
            }
        }
        delegate: Item {
            id: row
            required property string key
            required property var listId
            required property string title
            required property string subtitle
            objectName: "broadcastRow:" + key
            width: ListView.view.width
            height: Math.round(68 * AppTheme.fontScale)
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: page.open(row.listId)
            }
            Rectangle {
                anchors.fill: parent
                color: AppTheme.onSurface
                opacity: rowArea.pressed ? 0.08 : (rowArea.containsMouse ? 0.04 : 0)
            }
            Rectangle {
                id: badge
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                height: 44
                radius: 22
                color: AppTheme.primaryContainer
                AppIcon {
                    anchors.centerIn: parent
                    glyph: icons.campaign
                    size: 22
                    color: AppTheme.primary
                }
            }
            Column {
                anchors.left: badge.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    width: parent.width
                    text: row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppTheme.onSurface
                    font: AppTheme.bodyLarge
                }
                Text {
                    objectName: "broadcastRowSubtitle"
                    width: parent.width
                    text: row.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppTheme.onSurfaceVariant
                    font: AppTheme.bodySmall
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                height: 1
                color: AppTheme.divider
            }
        }
    }

    RoundButton {
        objectName: "broadcastNewList"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        width: 56
        height: 56
        z: 2
        ToolTip.visible: hovered
        ToolTip.text: "Nova lista"
        background: Rectangle {
            radius: 16
            color: AppTheme.primary
        }
        contentItem: AppIcon { glyph: icons.add; size: 26; color: AppTheme.onPrimary }
        onClicked: page.create()
    }
}
