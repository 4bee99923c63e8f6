import QtQuick
import QtQuick.Controls
import Kova

// The full-width submit button; while busy it ignores presses and shows a small ring.
AbstractButton {
    id: button
    property string label: ""
    property bool busy: false

    text: label
    enabled: !busy
    implicitHeight: Math.round(48 * AppTheme.fontScale)
    hoverEnabled: true

    contentItem: Item {
        Text {
            anchors.centerIn: parent
            visible: !button.busy
            text: button.label
            textFormat: Text.PlainText
            color: AppTheme.onPrimary
            font.family: AppTheme.bodyLarge.family
            font.pixelSize: AppTheme.bodyLarge.pixelSize
            font.weight: Font.Bold
        }
        BusyRing {
            objectName: "busyRing"
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            size: 20
            color: "white"
        }
    }
    background: Rectangle {
        radius: 12
        color: button.enabled ? (button.down ? Qt.darker(AppTheme.primary, 1.1) : AppTheme.primary)
                              : Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.55)
    }
    HoverHandler { cursorShape: button.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
