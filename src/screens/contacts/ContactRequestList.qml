import QtQuick
import Kova

// A list of request rows: section titles, received requests with their answers and sent
// requests, a 1 pixel divider between rows. Received rows answer through `answers`.
ListView {
    id: list
    property var answers: null
    property bool sentChip: false

    boundsBehavior: Flickable.DragOverBounds
    header: ContactsRefreshHeader { width: list.width; active: list.answers && list.answers.refreshing }
    delegate: Item {
        id: row
        required property int index
        required property string kind
        required property string title
        required property string subtitle
        required property string avatarUrl
        required property string contactName
        required property var contactId
        required property bool busy
        width: ListView.view.width
        height: kind === "title" ? 40 : 68

        Rectangle {
            visible: row.index > 0
            width: parent.width
            height: 1
            color: AppTheme.divider
        }
        Text {
            visible: row.kind === "title"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            textFormat: Text.PlainText
            color: AppTheme.onSurfaceVariant
            font.family: AppTheme.body.family
            font.pixelSize: AppTheme.body.pixelSize
            font.weight: Font.Bold
        }
        ContactTile {
            objectName: (row.kind === "sent" ? "sentTile:" : "requestTile:") + row.contactName
            anchors.fill: parent
            anchors.topMargin: 1
            visible: row.kind !== "title"
            title: row.title
            subtitle: row.subtitle
            avatarUrl: row.avatarUrl

            ReceivedRequestActions {
                visible: row.kind === "received"
                contactName: row.contactName
                busy: row.busy
                onAccept: list.answers.accept(row.contactId)
                onDecline: list.answers.decline(row.contactId)
            }
            Rectangle {
                objectName: "pendingChip"
                visible: row.kind === "sent" && list.sentChip
                width: chipText.implicitWidth + 16
                height: chipText.implicitHeight + 6
                radius: height / 2
                color: AppTheme.primaryContainer
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: AppLocalizations.contactsPendingChip
                    textFormat: Text.PlainText
                    color: AppTheme.primary
                    font.family: AppTheme.label.family
                    font.pixelSize: AppTheme.label.pixelSize
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
