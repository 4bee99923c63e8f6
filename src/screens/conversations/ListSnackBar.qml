import QtQuick
import Kova

// A short text at the bottom of a list screen, for 4 seconds; a new text replaces the
// one shown.
Rectangle {
    id: bar
    objectName: "listSnackBar"
    property string message: ""
    function show(text) {
        bar.message = text
        bar.visible = true
        hideTimer.restart()
    }

    visible: false
    z: 100
    radius: 8
    color: AppTheme.isDark ? "#E6E1E5" : "#313033"
    width: Math.min(parent ? parent.width - 24 : 360, Math.max(label.implicitWidth + 32, 200))
    height: label.implicitHeight + 24
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 16

    Text {
        id: label
        objectName: "listSnackBarText"
        anchors.fill: parent
        anchors.margins: 12
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        text: bar.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppTheme.body
        color: AppTheme.isDark ? "#313033" : "#F4EFF4"
        verticalAlignment: Text.AlignVCenter
    }
    Timer {
        id: hideTimer
        interval: 4000
        onTriggered: bar.visible = false
    }
}
