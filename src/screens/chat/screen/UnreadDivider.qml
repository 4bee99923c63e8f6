import QtQuick
import Kova

// The line above the first unread message: "<n> mensagens não lidas".
Item {
    id: divider
    objectName: "unreadDivider"
    property string text: ""
    readonly property color lineColor: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.4)

    width: parent ? parent.width : implicitWidth
    implicitHeight: label.implicitHeight + 16

    Rectangle {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: label.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: divider.lineColor
    }
    Text {
        id: label
        objectName: "unreadDividerText"
        anchors.centerIn: parent
        text: divider.text
        textFormat: Text.PlainText
        font.family: AppTheme.label.family
        font.pixelSize: AppTheme.label.pixelSize
        font.weight: Font.DemiBold
        color: AppTheme.primary
    }
    Rectangle {
        anchors.left: label.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: divider.lineColor
    }
}
