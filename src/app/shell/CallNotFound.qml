import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// "/call/active/<id>" without a call to show.
RoutedScreen {
    id: screen
    objectName: "callNotFound"

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }
    ToolBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: AppTheme.appBarHeight
        background: Rectangle { color: AppTheme.surface }
        ToolButton {
            anchors.verticalCenter: parent.verticalCenter
            text: "\u2190"
            font.pixelSize: AppTheme.titleLarge.pixelSize
            enabled: screen.navigation && screen.navigation.canPop
            onClicked: screen.navigation.pop()
        }
    }
    Text {
        anchors.centerIn: parent
        text: "Chamada não disponível."
        textFormat: Text.PlainText
        color: AppTheme.onSurface
        font: AppTheme.bodyLarge
    }
}
