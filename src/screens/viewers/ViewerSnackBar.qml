import QtQuick
import Kova

// A short message at the bottom of a page, for 4 s (or the `ms` given to `show`).
Rectangle {
    id: bar
    property string message: ""
    property int duration: 4000
    // The object name of the text, for pages that name their bar after themselves.
    property alias textObjectName: label.objectName
    function show(text, ms) {
        duration = ms || 4000
        message = text
        visible = true
        hideTimer.restart()
    }

    objectName: "viewerSnackBar"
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
        objectName: "viewerSnackBarText"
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
        interval: bar.duration
        onTriggered: bar.visible = false
    }
}
