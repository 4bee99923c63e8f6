import QtQuick
import QtQuick.Controls
import Kova

// A compact button of a body: tonal (primary), outlined (secondary) or, when `flat`, a text
// button, in the bubble's foreground colour, an icon before its label; a progress ring
// instead of both while `busy`.
AbstractButton {
    id: control
    property string glyph: ""
    property bool primary: true
    property bool flat: false
    property bool busy: false
    property color foreground: AppTheme.onSurface

    AppIcons { id: icons }

    implicitHeight: 32
    implicitWidth: row.implicitWidth + 24
    hoverEnabled: true
    opacity: enabled || busy ? 1 : 0.5

    background: Rectangle {
        radius: 16
        color: control.primary && !control.flat ? Qt.rgba(control.foreground.r, control.foreground.g, control.foreground.b, control.hovered ? 0.22 : 0.16)
                               : Qt.rgba(control.foreground.r, control.foreground.g, control.foreground.b, control.hovered ? 0.06 : 0)
        border.width: control.primary || control.flat ? 0 : 1
        border.color: Qt.rgba(control.foreground.r, control.foreground.g, control.foreground.b, 0.4)
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            visible: !control.busy
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: control.glyph
                size: 16
                color: control.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                font.family: AppTheme.body.family
                font.pixelSize: AppTheme.body.pixelSize
                font.weight: Font.DemiBold
                color: control.foreground
            }
        }
        BusyRing {
            anchors.centerIn: parent
            visible: control.busy
            size: 14
            stroke: 2
            color: control.foreground
        }
    }

    HoverHandler { cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
