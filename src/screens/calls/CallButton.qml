import QtQuick
import QtQuick.Controls
import Kova

// The round call control: a filled circle with a white icon; the whole circle takes the tap.
Item {
    id: button
    property string glyph: ""
    property color color: "#EF4444"
    property string tooltip: ""
    property real size: 64
    signal pressed()

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Rectangle {
        id: shadow
        anchors.fill: circle
        anchors.topMargin: 2
        radius: width / 2
        color: "#33000000"
    }
    Rectangle {
        id: circle
        anchors.fill: parent
        radius: width / 2
        color: tap.pressed ? Qt.darker(button.color, 1.15) : button.color
    }
    AppIcon {
        anchors.centerIn: parent
        glyph: button.glyph
        size: button.size * 0.45
        color: "white"
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.pressed()
    }
    ToolTip.visible: tap.containsMouse && button.tooltip.length > 0
    ToolTip.text: button.tooltip
    ToolTip.delay: 500
}
