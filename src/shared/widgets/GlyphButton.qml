import QtQuick
import QtQuick.Controls
import Kova

// A round icon button light enough for every row of a long list: the glyph, a shade while
// hovered or pressed, a tooltip, and `clicked`. It takes its presses, so a tap on it does
// not reach the row beneath.
Item {
    id: button
    property string glyph: ""
    property real glyphSize: 22
    property color color: AppTheme.onSurfaceVariant
    property string toolTip: ""
    signal clicked()

    implicitWidth: 44
    implicitHeight: 44
    ToolTip.visible: touch.containsMouse && toolTip !== ""
    ToolTip.text: toolTip

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(button.width, button.height) - 4
        height: width
        radius: width / 2
        color: AppTheme.onSurface
        opacity: touch.pressed ? 0.12 : 0.06
        visible: touch.containsMouse || touch.pressed
    }
    AppIcon {
        anchors.centerIn: parent
        glyph: button.glyph
        size: button.glyphSize
        color: button.color
    }
    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
