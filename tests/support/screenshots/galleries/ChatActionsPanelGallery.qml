import QtQuick
import Kova

// The action panel of a group message of someone else: a card beside the pointer on a
// desktop-wide window, a bottom sheet on a narrow one.
ChatActionsGalleryPage {
    id: page
    onReady: actions.openFor("msg-id-701", bubble, Qt.point(Math.min(bubble.width * 0.5, 320), bubble.y + bubble.height - 8))
}
