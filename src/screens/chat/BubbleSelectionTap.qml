import QtQuick
import Kova

// In selection mode, over the whole bubble: one tap anywhere toggles the selection, and
// nothing below sees the press. BubbleParts makes it only in selection mode.
MouseArea {
    required property Item bubble

    objectName: "bubble.selectionTap"
    width: bubble.width
    height: bubble.height
    hoverEnabled: true
    acceptedButtons: Qt.AllButtons
    onClicked: mouse => {
        if (mouse.button === Qt.LeftButton)
            bubble.toggleSelected()
    }
}
