import QtQuick
import Kova

// The pill that says the call is being recorded.
Rectangle {
    objectName: "callRecordingBadge"
    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 12
    radius: height / 2
    color: Qt.rgba(0.937, 0.267, 0.267, 0.12)
    border.width: 1
    border.color: Qt.rgba(0.937, 0.267, 0.267, 0.4)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: "#EF4444"
        }
        Text {
            text: AppLocalizations.callRecordingBadge
            textFormat: Text.PlainText
            font.family: AppTheme.label.family
            font.pixelSize: AppTheme.label.pixelSize
            font.weight: Font.DemiBold
            color: "#EF4444"
        }
    }
}
