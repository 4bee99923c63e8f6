import QtQuick
import QtQuick.Controls
import Kova

// Voice messages: the bubble at rest (another person's, unplayed, in a direct conversation:
// green thumb), playing (own, with the shell's mini player above), downloading, not yet
// sent, and the recording bar before and after the first levels.
Rectangle {
    id: gallery
    color: AppTheme.background

    component Caption: Label {
        width: parent ? parent.width : 300
        textFormat: Text.PlainText
        color: AppTheme.onSurfaceVariant
        font: AppTheme.label
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.height + 32
        Column {
            id: content
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10

            Caption { text: "Mini player" }
            ShellAudioBar { width: parent.width }

            Caption { text: "Parado · tocando · baixando · enviando" }
            Flow {
                width: parent.width
                spacing: 12
                BodySample {
                    body.msgType: "audio"; body.messageId: 41; body.conversationId: 7
                    body.fileName: "voz.m4a"; body.audioDuration: 12; body.isDirect: true
                    body.sender: "ana"; body.chatTitle: "Ana Souza"
                }
                BodySample {
                    own: true
                    body.msgType: "audio"; body.messageId: 42; body.conversationId: 7
                    body.fileName: "voz.m4a"; body.audioDuration: 9; body.chatTitle: "Equipe de vendas"
                }
                BodySample {
                    body.msgType: "audio"; body.messageId: 43; body.conversationId: 7
                    body.fileName: "voz.m4a"; body.audioDuration: 31
                }
                BodySample {
                    own: true
                    body.msgType: "audio"; body.messageId: -7; body.status: "queued"
                    body.fileName: "voz.m4a"; body.audioDuration: 4
                }
            }

            Caption { text: "Gravando: antes do primeiro nível" }
            RecordingBar { width: Math.min(parent.width, 560) }

            Caption { text: "Gravando: com níveis" }
            RecordingBar {
                id: withLevels
                width: Math.min(parent.width, 560)
                Component.onCompleted: {
                    const levels = [0.1, 0.2, 0.5, 0.8, 0.6, 0.3, 0.1, 0.0, 0.2, 0.7, 0.9, 1.0, 0.7, 0.4,
                                    0.2, 0.3, 0.6, 0.5, 0.3, 0.2, 0.4, 0.8, 0.6, 0.3, 0.1, 0.05, 0.3, 0.5]
                    for (let i = 0; i < levels.length; ++i)
                        withLevels.pushLevel(levels[i])
                }
            }
        }
    }
}
