import QtQuick
import Kova

// In selection mode, under the whole bubble: the row's background when selected, and its
// check mark. BubbleParts makes it only in selection mode.
Item {
    required property BubbleFrame frame
    required property Item bubble

    width: bubble.width
    height: bubble.height
    Rectangle {
        anchors.fill: parent
        visible: bubble.selected
        color: frame.selectedColor
    }
    AppIcon {
        objectName: "bubble.selectionMark"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        size: 22
        glyph: bubble.selected ? "\ue86c" : "\ue836" // check circle, empty radio circle
        color: bubble.selected ? AppTheme.primary : bubble.faded(AppTheme.onSurface, 0.4)
    }
}
