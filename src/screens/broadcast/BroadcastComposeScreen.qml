import QtQuick
import QtQuick.Controls
import Kova

// Writing to a broadcast list: the number of recipients, the text and "Enviar", which
// sends the trimmed text once per press.
Item {
    id: page
    objectName: "broadcastComposeScreen"
    property var listId: 0
    signal back()
    signal sent()

    AppIcons { id: icons }

    BroadcastComposeViewModel {
        id: compose
        listId: page.listId
        onSent: page.sent()
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    TitledTopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: compose.title
        onBack: page.back()
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: compose.loading
        visible: compose.loading
    }
    EmptyState {
        objectName: "broadcastComposeError"
        anchors.centerIn: parent
        visible: compose.loadError.length > 0
        icon: icons.errorOutline
        title: compose.loadError
    }

    Item {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: compose.hasList

        Text {
            id: recipients
            objectName: "broadcastRecipients"
            anchors.top: parent.top
            width: parent.width
            text: compose.recipientsLine
            textFormat: Text.PlainText
            color: AppTheme.onSurface
            font: AppTheme.body
        }
        ScrollView {
            anchors.top: recipients.bottom
            anchors.topMargin: 8
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: footer.top
            anchors.bottomMargin: 8
            TextArea {
                objectName: "broadcastMessage"
                placeholderText: "Escreva a mensagem..."
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                padding: 12
                font: AppTheme.bodyLarge
                color: AppTheme.onSurface
                text: compose.message
                onTextChanged: if (text !== compose.message) compose.message = text
                background: Rectangle {
                    radius: 8
                    color: "transparent"
                    border.color: AppTheme.outline
                    border.width: 1
                }
            }
        }
        Column {
            id: footer
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: 8
            Text {
                objectName: "broadcastSendError"
                width: parent.width
                visible: compose.errorText.length > 0
                text: compose.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.error
                font: AppTheme.body
            }
            BusyFilledButton {
                objectName: "broadcastSend"
                width: parent.width
                glyph: icons.send
                text: compose.busy ? "Enviando..." : "Enviar"
                enabled: compose.canSend
                onClicked: compose.send()
            }
        }
    }
}
