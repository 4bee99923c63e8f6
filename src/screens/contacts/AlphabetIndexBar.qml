import QtQuick
import Kova

// The index beside the contacts list: 27 equal slots "#", "A" to "Z". Letters with a
// section are drawn in the brand colour, the others faded. A press or a drag reports the
// pointer's height in the bar (`position`); lifting it reports `released`.
Item {
    id: bar
    objectName: "alphabetIndexBar"
    property var letters: []
    property var activeLetters: []
    signal position(real y, real barHeight)
    signal released()

    width: 22

    Column {
        anchors.fill: parent
        Repeater {
            model: bar.letters
            Text {
                required property string modelData
                width: bar.width
                height: bar.height / Math.max(1, bar.letters.length)
                text: modelData
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: AppTheme.primary
                opacity: bar.activeLetters.indexOf(modelData) >= 0 ? 1 : 0.28
                fontSizeMode: Text.VerticalFit
                minimumPixelSize: 6
                font.family: AppTheme.caption.family
                font.pixelSize: AppTheme.caption.pixelSize
                font.weight: Font.Bold
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: (mouse) => bar.position(mouse.y, bar.height)
        onPositionChanged: (mouse) => { if (pressed) bar.position(mouse.y, bar.height) }
        onReleased: bar.released()
        onCanceled: bar.released()
    }
}
