import QtQuick
import Kova

// The information sheet of a message sent to Ana, delivered, with three reactions.
ChatActionsGalleryPage {
    onReady: actions.showInfo(702)
}
