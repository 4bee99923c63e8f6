import QtQuick
import Kova

// The shell's audio bar: the mini player of the loaded voice message. It takes no space
// while nothing is loaded. A tap on it opens that message's conversation at the message
// (`shell.openAudioMessage(conversationId, messageId)`).
Item {
    id: bar
    objectName: "shellAudioBar"
    property var shell: null
    implicitHeight: 0
}
