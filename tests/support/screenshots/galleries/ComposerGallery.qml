import QtQuick
import QtQuick.Controls
import Kova

// The composer in its states, each at the bottom of a frame of its own: empty, with text,
// replying to a message, with the mention list open and with a link preview.
Rectangle {
    id: gallery
    color: AppTheme.background

    readonly property var members: [
        { username: "ana", displayName: "Ana Souza" },
        { username: "bruno", displayName: "Bruno Lima" },
        { username: "carla", displayName: "Carla Dias" }
    ]

    component Frame: Item {
        id: frame
        property alias title: caption.text
        default property alias content: slot.data
        width: parent.width
        height: caption.height + slot.height + 8
        Label {
            id: caption
            width: parent.width
            textFormat: Text.PlainText
            color: AppTheme.onSurfaceVariant
            font: AppTheme.label
        }
        Item {
            id: slot
            y: caption.height + 4
            width: parent.width
            height: childrenRect.height
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.height + 32
        Column {
            id: content
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            Frame {
                title: "Vazio"
                ChatComposer { width: parent.width; conversationId: 1 }
            }
            Frame {
                title: "Com texto"
                ChatComposer { width: parent.width; conversationId: 2 }
            }
            Frame {
                title: "Respondendo"
                ChatComposer { width: parent.width; conversationId: 3; senderNames: ({ ana: "Ana Souza" }) }
            }
            Frame {
                title: "Menções"
                Item {
                    width: parent.width
                    height: 160 + mentions.height
                    ChatComposer {
                        id: mentions
                        anchors.bottom: parent.bottom
                        width: parent.width
                        conversationId: 4
                        mentionCandidates: gallery.members
                    }
                }
            }
            Frame {
                title: "Prévia do link"
                ChatComposer { width: parent.width; conversationId: 5 }
            }
        }
    }
}
