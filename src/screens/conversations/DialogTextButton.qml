import QtQuick
import QtQuick.Controls
import Kova

// A text button of the list dialogs' action row, in the brand green (or `tint`).
AbstractButton {
    id: button
    property color tint: "#20A078"
    implicitHeight: 40
    implicitWidth: label.implicitWidth + 24
    hoverEnabled: true
    opacity: enabled ? 1 : 0.4
    background: Rectangle {
        radius: 20
        color: button.hovered ? Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.12) : "transparent"
    }
    contentItem: Text {
        id: label
        text: button.text
        textFormat: Text.PlainText
        color: button.tint
        font.family: AppTheme.body.family
        font.pixelSize: AppTheme.body.pixelSize
        font.weight: Font.Bold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
