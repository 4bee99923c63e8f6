import QtQuick
import QtQuick.Controls
import Kova

// The filled action of a dialog: the theme's primary colour (or `fill`) behind its text.
Button {
    id: button
    property color fill: AppTheme.primary
    property color ink: AppTheme.onPrimary
    leftPadding: 18
    rightPadding: 18
    implicitHeight: 40
    background: Rectangle {
        radius: height / 2
        color: !button.enabled ? Qt.rgba(button.fill.r, button.fill.g, button.fill.b, 0.38)
             : button.down ? Qt.darker(button.fill, 1.15) : button.fill
    }
    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        color: button.ink
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: AppTheme.bodyLarge.family
        font.pixelSize: AppTheme.bodyLarge.pixelSize
        font.weight: Font.DemiBold
    }
}
