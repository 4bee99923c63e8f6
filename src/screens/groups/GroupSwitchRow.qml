import QtQuick
import QtQuick.Controls
import Kova

// One permission: its label and a switch; `toggled(value)` reports the user's change.
Item {
    id: row
    property string label: ""
    property bool isOn: false
    signal toggled(bool value)

    implicitHeight: Math.max(Math.round(52 * AppTheme.fontScale), caption.implicitHeight + 16)

    Text {
        id: caption
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: toggle.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.onSurface
        font: AppTheme.bodyLarge
    }
    Switch {
        id: toggle
        objectName: row.objectName + ".switch"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        checked: row.isOn
        onToggled: {
            const wanted = checked
            checked = Qt.binding(function() { return row.isOn })
            row.toggled(wanted)
        }
    }
}
