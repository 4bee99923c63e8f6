import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// "/call/active/<id>" without a call to show.
Rectangle {
    id: screen
    objectName: "callNotFound"
    property string routeKey: ""
    property var routeArguments: ({})
    property string routeLocation: ""
    property var navigation: null
    color: AppTheme.background

    ToolBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: AppTheme.appBarHeight
        background: Rectangle { color: AppTheme.surface }
        ToolButton {
            anchors.verticalCenter: parent.verticalCenter
            text: "\u2190"
            font.pixelSize: Math.round(20 * AppTheme.fontScale)
            enabled: screen.navigation && screen.navigation.canPop
            onClicked: screen.navigation.pop()
        }
    }
    Text {
        anchors.centerIn: parent
        text: "Chamada não disponível."
        textFormat: Text.PlainText
        color: AppTheme.onSurface
        font.family: AppTheme.fontFamily
        font.pixelSize: Math.round(15 * AppTheme.fontScale)
    }
}
