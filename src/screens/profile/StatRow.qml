import QtQuick
import Kova

// One statistic of the offline data page: icon, label at the left, value at the right.
Item {
    id: row
    property string glyph: ""
    property string label: ""
    property string value: ""
    property alias valueObjectName: valueText.objectName

    implicitHeight: Math.max(labelText.implicitHeight, 24) + 16

    AppIcon {
        id: icon
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        glyph: row.glyph
        size: 20
        color: AppTheme.onSurfaceVariant
    }
    Text {
        id: labelText
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.right: valueText.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: AppTheme.onSurface
        font: AppTheme.body
    }
    Text {
        id: valueText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: row.value
        textFormat: Text.PlainText
        color: AppTheme.onSurface
        font.family: AppTheme.body.family
        font.pixelSize: AppTheme.body.pixelSize
        font.weight: Font.DemiBold
    }
}
