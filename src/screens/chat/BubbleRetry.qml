import QtQuick
import Kova

// A failed own message that can be resent: the label and a refresh sign after the time; a
// tap asks the bubble to resend (`retry()`), unless it is in selection mode. BubbleParts
// makes it only for such a message.
Item {
    required property BubbleFrame frame
    required property Item bubble

    objectName: "bubble.retry"
    implicitWidth: retryRow.implicitWidth + 12
    implicitHeight: retryRow.implicitHeight + 16
    Row {
        id: retryRow
        x: 6
        y: 8
        spacing: 3
        StatusTicks {
            status: "failed"
            baseColor: frame.foreground
            anchors.verticalCenter: parent.verticalCenter
        }
        AppIcon {
            size: 13
            glyph: "\ue5d5" // refresh
            color: AppTheme.error
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: !bubble.selectionMode
        cursorShape: Qt.PointingHandCursor
        onClicked: bubble.retry()
    }
}
