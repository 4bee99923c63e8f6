import QtQuick

// The place of a voice message's body: the row of its play button, position slider, time
// line and speed chip, 180 to 270 px wide. The voice player fills it.
Item {
    objectName: "messageBody.voiceSlot"
    property real maxWidth: 270
    implicitWidth: Math.max(180, Math.min(270, maxWidth))
    implicitHeight: 44
    width: implicitWidth
    height: implicitHeight
}
