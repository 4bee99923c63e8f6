import QtQuick
import QtQuick.Layouts
import Kova

// The presence line under the title of a direct chat.
RowLayout {
    id: line
    property alias username: vm.username
    spacing: 6
    visible: vm.visible

    PresencaSubtituloViewModel { id: vm }

    Rectangle {
        visible: vm.online
        implicitWidth: 8
        implicitHeight: 8
        radius: 4
        color: "#20a078"
    }
    Text {
        Layout.fillWidth: true
        text: vm.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: AppTheme.onSurfaceVariant
        font.family: AppTheme.caption.family
        font.pixelSize: AppTheme.caption.pixelSize
        font.weight: Font.Medium
    }
}
