import QtQuick
import Kova

// A short message at the bottom of the integrations panel, shown for four seconds.
Rectangle {
    id: bar
    objectName: "integrations.snackBar"
    property string message: ""
    function show(text) {
        message = text
        visible = true
        hideTimer.restart()
    }
    visible: false
    z: 100
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 16
    width: Math.min(parent.width - 32, Math.max(280, label.implicitWidth + 32))
    height: label.implicitHeight + 24
    radius: 8
    color: AppTheme.isDark ? "#E6E1E5" : "#313033"
    Text {
        id: label
        objectName: "integrations.snackText"
        anchors.fill: parent
        anchors.margins: 12
        text: bar.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
        color: AppTheme.isDark ? "#313033" : "#F4EFF4"
        font: AppTheme.body
    }
    Timer {
        id: hideTimer
        interval: 4000
        onTriggered: bar.visible = false
    }
}
