import QtQuick
import QtQuick.Controls
import Kova

// One tab of the contacts pages' tab bars.
TabButton {
    id: tab
    contentItem: Text {
        text: tab.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: tab.checked ? AppTheme.primary : AppTheme.onSurfaceVariant
        font.family: AppTheme.body.family
        font.pixelSize: AppTheme.body.pixelSize
        font.weight: Font.DemiBold
    }
    background: Rectangle {
        color: "transparent"
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 3
            color: AppTheme.primary
            visible: tab.checked
        }
    }
}
