import QtQuick
import Kova

// A membership line of the history ("… entrou", "… criou o grupo"), with its day and time.
Item {
    id: systemChip
    objectName: "systemChipBubble"
    property string text: ""
    property date timestamp

    width: parent ? parent.width : implicitWidth
    implicitHeight: chip.height + 12

    Rectangle {
        id: chip
        anchors.centerIn: parent
        width: Math.min(320, label.implicitWidth + 24)
        height: label.height + 12
        radius: 12
        color: AppTheme.surfaceContainerHighest
        Text {
            id: label
            objectName: "systemChipText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, 296)
            text: systemChip.text + " · " + Qt.formatDateTime(systemChip.timestamp, "dd/MM HH:mm")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: AppTheme.label.family
            font.pixelSize: AppTheme.label.pixelSize
            color: AppTheme.onSurfaceVariant
        }
    }
}
