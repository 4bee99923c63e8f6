import QtQuick
import Kova

// A labelled round control of the call screens. `overlay` draws it over video: white or
// translucent black, with a shadowed white label.
Column {
    id: toggle
    property string glyph: ""
    property string label: ""
    property bool active: false
    property color activeColor: "transparent"
    property bool overlay: false
    signal pressed()

    readonly property bool hasActiveColor: activeColor.a > 0

    spacing: 4

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 52
        height: 52
        radius: 26
        color: {
            if (toggle.overlay)
                return toggle.active ? (toggle.hasActiveColor ? toggle.activeColor : "white") : Qt.rgba(0, 0, 0, 0.45)
            if (toggle.active)
                return toggle.hasActiveColor ? toggle.activeColor : AppTheme.primaryContainer
            return AppTheme.surfaceContainerHighest
        }
        opacity: tap.pressed ? 0.8 : 1
        AppIcon {
            anchors.centerIn: parent
            glyph: toggle.glyph
            size: 24
            color: {
                if (toggle.overlay)
                    return toggle.active && !toggle.hasActiveColor ? Qt.rgba(0, 0, 0, 0.87) : "white"
                if (toggle.active && toggle.hasActiveColor)
                    return "white"
                return AppTheme.onSurface
            }
        }
        MouseArea {
            id: tap
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: toggle.pressed()
        }
    }
    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: text.implicitWidth
        height: text.implicitHeight
        Text {
            x: 0
            y: 1
            visible: toggle.overlay
            text: toggle.label
            textFormat: Text.PlainText
            font: AppTheme.label
            color: Qt.rgba(0, 0, 0, 0.87)
        }
        Text {
            id: text
            text: toggle.label
            textFormat: Text.PlainText
            font: AppTheme.label
            color: toggle.overlay ? "white" : AppTheme.onSurface
        }
    }
}
