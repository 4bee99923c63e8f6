import QtQuick
import Kova

// The delivery label of an own message: one word for `status` (a delivery status name such
// as "delivered"), in `baseColor` at 72 % while on the way, light blue once read or played,
// the error colour when failed. A change of status cross-fades the words over 180 ms; the
// first status shows at once, and so does the status after `showAtOnce()` (a reused row
// that takes another message calls it, so no word of the message before fades out).
Item {
    id: ticks
    property string status: ""
    property color baseColor: AppTheme.onSurface

    property string shownBefore: ""
    property string current: ""

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Component.onCompleted: current = status

    function showAtOnce() {
        fade.stop()
        leaving.opacity = 0
        label.opacity = 1
        shownBefore = ""
        current = status
    }
    onStatusChanged: {
        if (current !== "" && current !== status) {
            shownBefore = current
            fade.restart()
        }
        current = status
    }

    Text {
        id: leaving
        objectName: "statusTicks.leaving"
        textFormat: Text.PlainText
        text: TickLook.label(ticks.shownBefore)
        color: TickLook.colour(ticks.shownBefore, ticks.baseColor, AppTheme.error)
        font.family: AppTheme.caption.family
        font.pixelSize: AppTheme.caption.pixelSize
        font.weight: TickLook.weight(ticks.shownBefore)
        opacity: 0
        visible: opacity > 0
    }

    Text {
        id: label
        objectName: "statusTicks.label"
        textFormat: Text.PlainText
        text: TickLook.label(ticks.status)
        color: TickLook.colour(ticks.status, ticks.baseColor, AppTheme.error)
        font.family: AppTheme.caption.family
        font.pixelSize: AppTheme.caption.pixelSize
        font.weight: TickLook.weight(ticks.status)
        Accessible.name: text
    }

    ParallelAnimation {
        id: fade
        NumberAnimation { target: leaving; property: "opacity"; from: 1; to: 0; duration: 180 }
        NumberAnimation { target: label; property: "opacity"; from: 0; to: 1; duration: 180 }
    }
}
