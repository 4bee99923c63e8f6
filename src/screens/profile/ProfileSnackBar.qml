import QtQuick
import Kova

// A short message at the bottom of a page, for 4 s.
Rectangle {
    id: bar
    property string message: ""
    function show(text) {
        message = text
        visible = true
        hideTimer.restart()
    }

    objectName: "profileSnackBar"
    visible: false
    z: 100
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 16
    width: Math.min(parent.width - 32, label.implicitWidth + 40)
    height: label.implicitHeight + 24
    radius: 10
    color: AppTheme.isDark ? "#E6E1E5" : "#323232"

    Text {
        id: label
        objectName: "profileSnackBarText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, bar.parent ? bar.parent.width - 72 : 400)
        text: bar.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.isDark ? "#1C1B1F" : "#FFFFFF"
        font: AppTheme.body
    }
    Timer {
        id: hideTimer
        interval: 4000
        onTriggered: bar.visible = false
    }
}
