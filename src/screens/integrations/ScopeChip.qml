import QtQuick
import Kova

// One scope of an API key on a small pill.
Rectangle {
    id: chip
    property string scope: ""
    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: AppTheme.primaryContainer
    Text {
        id: label
        anchors.centerIn: parent
        text: chip.scope
        textFormat: Text.PlainText
        color: AppTheme.onSurface
        font: AppTheme.label
    }
}
