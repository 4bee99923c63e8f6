import QtQuick
import Kova

// A short message at the bottom of a page; a new one replaces the one shown.
Rectangle {
    id: bar
    objectName: "contactsSnackBar"

    function show(message) {
        label.text = message
        bar.visible = true
        hideTimer.restart()
    }

    visible: false
    z: 100
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 16
    width: Math.min(parent ? parent.width - 32 : 360, Math.max(label.implicitWidth + 32, 200))
    height: label.implicitHeight + 24
    radius: 8
    color: AppTheme.isDark ? "#E6E1E5" : "#313033"

    Text {
        id: label
        objectName: "contactsSnackText"
        anchors.fill: parent
        anchors.margins: 12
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
