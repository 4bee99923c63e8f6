import QtQuick
import QtQuick.Controls
import Kova

// A filled, rounded button in the brand colour with an icon (or a small progress ring
// while `busy`) before its label.
AbstractButton {
    id: button
    property string glyph: ""
    property string label: ""
    property bool busy: false

    hoverEnabled: true
    implicitHeight: Math.round(44 * AppTheme.fontScale)
    implicitWidth: content.implicitWidth + 40
    opacity: enabled ? 1 : 0.6

    contentItem: Item {
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            BusyRing {
                visible: button.busy
                size: 16
                color: AppTheme.onPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
            AppIcon {
                visible: !button.busy && button.glyph.length > 0
                glyph: button.glyph
                size: 20
                color: AppTheme.onPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: button.label
                textFormat: Text.PlainText
                color: AppTheme.onPrimary
                font.family: AppTheme.body.family
                font.pixelSize: AppTheme.body.pixelSize
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: Rectangle {
        radius: height / 2
        color: button.down ? Qt.darker(AppTheme.primary, 1.1) : AppTheme.primary
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
