import QtQuick
import Kova

// The delivery label of an own message: one word for `status` (a delivery status name such
// as "delivered"), in `baseColor` at 72 % while on the way, light blue once read or played,
// the error colour when failed. A change of status cross-fades the words over 180 ms; the
// first status shows at once, and so does the status after `showAtOnce()` (a reused row
// that takes another message calls it, so no word of the message before fades out).
//
// A chat makes many labels and few of them ever change: the word that fades out, and its
// fade, are made at the first change.
Item {
    id: ticks
    property string status
    property color baseColor: AppTheme.onSurface

    property string shownBefore
    property string current

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Component.onCompleted: current = status

    function fontFor(status) {
        return TickLook.weight(status) === Font.Bold ? AppTheme.captionBold : AppTheme.captionDemiBold
    }

    function showAtOnce() {
        if (before.item)
            before.item.hide()
        label.opacity = 1
        shownBefore = ""
        current = status
    }
    onStatusChanged: {
        if (current !== "" && current !== status) {
            shownBefore = current
            before.active = true
            before.item.fade()
        }
        current = status
    }

    // The word before, under the new one while they cross-fade.
    Loader {
        id: before
        active: false
        sourceComponent: Text {
            id: leaving
            objectName: "statusTicks.leaving"
            textFormat: Text.PlainText
            text: TickLook.label(ticks.shownBefore)
            color: TickLook.colour(ticks.shownBefore, ticks.baseColor, AppTheme.error)
            font: ticks.fontFor(ticks.shownBefore)
            opacity: 0
            visible: opacity > 0

            function fade() {
                crossFade.restart()
            }
            function hide() {
                crossFade.stop()
                opacity = 0
            }

            ParallelAnimation {
                id: crossFade
                NumberAnimation { target: leaving; property: "opacity"; from: 1; to: 0; duration: 180 }
                NumberAnimation { target: label; property: "opacity"; from: 0; to: 1; duration: 180 }
            }
        }
    }

    Text {
        id: label
        objectName: "statusTicks.label"
        textFormat: Text.PlainText
        text: TickLook.label(ticks.status)
        color: TickLook.colour(ticks.status, ticks.baseColor, AppTheme.error)
        font: ticks.fontFor(ticks.status)
        Accessible.name: text
    }
}
