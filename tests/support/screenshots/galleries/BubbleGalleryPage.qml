import QtQuick
import Kova

// A page of message bubbles from fixtures (BubbleFixtures.js), in two columns when the
// window is wide, each holding the message's real body.
Rectangle {
    id: page
    property var fixtures: []
    color: AppTheme.background

    // A picture on disk for an own image not yet on the server.
    readonly property string localPicture: {
        const url = Qt.resolvedUrl("../../../../src/assets/images/kova_icon.png").toString()
        return url.startsWith("file://") ? decodeURIComponent(url.substring(7)) : url
    }

    Grid {
        id: grid
        x: 8
        y: 8
        width: parent.width - 16
        columns: width >= 900 ? 2 : 1
        columnSpacing: 16
        readonly property real cellWidth: (width - (columns - 1) * columnSpacing) / columns

        Repeater {
            model: page.fixtures
            MessageBubble {
                id: bubble
                required property var modelData
                width: grid.cellWidth
                messageId: modelData.messageId
                sender: modelData.sender
                timestamp: modelData.timestamp
                status: modelData.status || "sent"
                isRead: modelData.isRead || false
                isFavorite: modelData.isFavorite || false
                editedFromId: modelData.editedFromId === undefined ? null : modelData.editedFromId
                forwardedFrom: modelData.forwardedFrom || ""
                forwardedFromDisplayName: modelData.forwardedFromDisplayName || ""
                clientNonce: modelData.clientNonce || ""
                isMine: modelData.isMine || false
                startsRun: modelData.startsRun
                senderName: modelData.senderName || ""
                selectionMode: modelData.selectionMode || false
                selected: modelData.selected || false
                highlighted: modelData.highlighted || false
                menuEnabled: !bubble.selectionMode
                swipeReplyEnabled: !bubble.selectionMode
                retryEnabled: true
                desktop: false // the menu arrow shows without a pointer over the bubble

                replyQuote: Rectangle {
                    visible: !!bubble.modelData.quote
                    width: parent ? parent.width : 0
                    implicitWidth: quoteText.implicitWidth + 16
                    height: visible ? quoteText.implicitHeight + 12 : 0
                    radius: 8
                    color: Qt.rgba(bubble.foreground.r, bubble.foreground.g, bubble.foreground.b, 0.08)
                    Rectangle { width: 3; height: parent.height; radius: 1.5; color: AppTheme.primary }
                    Text {
                        id: quoteText
                        x: 10
                        y: 6
                        width: parent.width - 16
                        textFormat: Text.PlainText
                        text: bubble.modelData.quote || ""
                        elide: Text.ElideRight
                        font: AppTheme.bodySmall
                        color: Qt.rgba(bubble.foreground.r, bubble.foreground.g, bubble.foreground.b, 0.8)
                    }
                }

                MessageBody {
                    messageId: bubble.modelData.messageId
                    msgType: bubble.modelData.msgType || "text"
                    body: bubble.modelData.body || ""
                    caption: bubble.modelData.caption
                    fileName: bubble.modelData.fileName
                    fileMime: bubble.modelData.fileMime
                    fileSize: bubble.modelData.fileSize
                    localPath: bubble.modelData.localPicture ? page.localPicture : undefined
                    status: bubble.status
                    sender: bubble.sender
                    integrationPayload: bubble.modelData.integrationPayload
                    outgoing: bubble.isMine
                    selectionMode: bubble.selectionMode
                    maxWidth: bubble.bodyMaxWidth
                    foreground: bubble.foreground
                    backdrop: bubble.fill
                }
            }
        }
    }
}
