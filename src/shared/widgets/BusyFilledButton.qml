import QtQuick
import QtQuick.Controls
import Kova

// A filled button in the brand colour that shows a small progress ring instead of its
// label while `busy`; an optional icon glyph before the label.
AbstractButton {
    id: button
    property bool busy: false
    property string glyph: ""

    hoverEnabled: true
    implicitHeight: Math.round(44 * AppTheme.fontScale)
    implicitWidth: content.implicitWidth + 40
    opacity: enabled || busy ? 1 : 0.45

    background: Rectangle {
        radius: height / 2
        color: button.enabled || button.busy ? AppTheme.primary : AppTheme.outline
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "white"
            opacity: button.pressed ? 0.16 : (button.hovered ? 0.08 : 0)
        }
    }
    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            visible: !button.busy
            AppIcons { id: buttonIcons }
            AppIcon {
                visible: button.glyph.length > 0
                glyph: button.glyph
                size: Math.round(18 * AppTheme.fontScale)
                color: AppTheme.onPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: button.text
                textFormat: Text.PlainText
                color: AppTheme.onPrimary
                font.family: AppTheme.bodyLarge.family
                font.pixelSize: AppTheme.bodyLarge.pixelSize
                font.weight: Font.Bold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        BusyIndicator {
            objectName: "busyFilledButtonRing"
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: button.busy
            running: button.busy
        }
    }
}
