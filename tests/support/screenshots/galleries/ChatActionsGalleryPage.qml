import QtQuick
import Kova

// A chat's background with one bubble and the message actions over conversation 5, for
// the action galleries; `ready` comes once the page has its size.
Rectangle {
    id: page
    color: AppTheme.background
    readonly property alias actions: messageActions
    readonly property alias bubble: bubble
    signal ready()

    MessageBubble {
        id: bubble
        x: 8
        y: 40
        width: parent.width - 16
        messageId: 701
        sender: "ana"
        senderName: "Ana Souza"
        timestamp: new Date(2026, 5, 15, 9, 30)
        MessageBody {
            messageId: 701
            body: "Alguém revisa o roteiro até amanhã?"
            sender: "ana"
            maxWidth: bubble.bodyMaxWidth
            foreground: bubble.foreground
            backdrop: bubble.fill
        }
    }

    MessageActions {
        id: messageActions
        objectName: "messageActions"
        anchorRoot: page
        controller: null
        Component.onCompleted: controller = controllerHolder
    }

    // The conversation the actions work on; the view-model reads its controller.
    QtObject {
        id: controllerHolder
        property int conversationId: 5
    }

    Timer {
        interval: 150
        running: true
        onTriggered: page.ready()
    }
}
