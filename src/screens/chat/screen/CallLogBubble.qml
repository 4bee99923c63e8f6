import QtQuick
import Kova

// The centred line of a call in the history: the kind of call, its direction, what became
// of it and the time.
Item {
    id: callLog
    objectName: "callLogBubble"
    // From ChatScreenViewModel.systemLine: isVideo, missed, arrow, title, subtitle.
    property var info: ({})
    property date timestamp

    readonly property color accent: info.missed ? AppTheme.error : AppTheme.primary

    width: parent ? parent.width : implicitWidth
    implicitHeight: chip.height + 12

    Rectangle {
        id: chip
        anchors.centerIn: parent
        width: content.implicitWidth + 24
        height: content.implicitHeight + 16
        radius: 14
        color: AppTheme.surfaceContainerHighest

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 10
            Rectangle {
                width: 32
                height: 32
                radius: 16
                anchors.verticalCenter: parent.verticalCenter
                color: Qt.rgba(callLog.accent.r, callLog.accent.g, callLog.accent.b, 0.14)
                AppIcon {
                    anchors.centerIn: parent
                    size: 18
                    glyph: callLog.info.isVideo ? "\ue04b" : "\ue0b0" // videocam, call
                    color: callLog.accent
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "callLogTitle"
                    text: callLog.info.title || ""
                    textFormat: Text.PlainText
                    font.family: AppTheme.bodySmall.family
                    font.pixelSize: 13.5 * AppTheme.fontScale
                    font.weight: Font.DemiBold
                    color: AppTheme.onSurface
                }
                Row {
                    spacing: 4
                    AppIcon {
                        size: 14
                        glyph: callLog.info.arrow || ""
                        color: callLog.accent
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "callLogSubtitle"
                        text: callLog.info.subtitle || ""
                        textFormat: Text.PlainText
                        font: AppTheme.label
                        color: AppTheme.onSurfaceVariant
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: Qt.formatTime(callLog.timestamp, "HH:mm")
                        textFormat: Text.PlainText
                        font: AppTheme.caption
                        color: AppTheme.outline
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
}
