import QtQuick
import Kova

// The reply sign under a bubble's row while the row is swiped off its place, on the side
// the row left free, and the slide back (`slideBack`). BubbleParts makes it only while the
// row is off its place.
Item {
    required property Item bubble
    // The row that slides.
    required property Item row
    readonly property alias slideBack: slideBack

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    NumberAnimation {
        id: slideBack
        target: row
        property: "x"
        to: 0
        duration: 180
        easing.type: Easing.OutCubic
    }
    Rectangle {
        objectName: "bubble.swipeSign"
        width: 36
        height: 36
        radius: 18
        x: row.x > 0 ? 18 : parent.width - 18 - width
        anchors.verticalCenter: parent.verticalCenter
        color: bubble.faded(AppTheme.primary, 0.12)
        AppIcon {
            anchors.centerIn: parent
            size: 20
            glyph: "\ue15e" // reply
            color: AppTheme.primary
        }
    }
}
