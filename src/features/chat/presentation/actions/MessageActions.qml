import QtQuick

// The actions of one message (the menu of a bubble) and the forwarding of a selection.
Item {
    id: messageActions

    // The conversation's ChatController as the chat screen holds it.
    property var controller: null
    // The item the panel places itself over.
    property Item anchorRoot: null

    signal replyRequested(string key)
    signal selectRequested(string key)

    function openFor(messageKey, anchorItem) {
    }

    function forwardMessages(keys) {
    }
}
