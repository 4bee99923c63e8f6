import QtQuick
import QtQuick.Controls
import Kova

// The small dark chip on a group picture: a camera icon, the label and a "more" menu with
// "Trocar" and "Remover". A tap changes the picture, a long press removes it.
Rectangle {
    id: chip
    property string label: ""
    signal change()
    signal remove()

    AppIcons { id: chipIcons }

    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.54)
    height: Math.max(row.implicitHeight + 8, 32)
    width: row.implicitWidth + 16

    MouseArea {
        anchors.fill: parent
        onClicked: chip.change()
        onPressAndHold: chip.remove()
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 0
        AppIcon {
            glyph: chipIcons.photoCamera
            size: 16
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
        }
        Item { width: 6; height: 1 }
        Text {
            text: chip.label
            textFormat: Text.PlainText
            color: "white"
            font: AppTheme.label
            anchors.verticalCenter: parent.verticalCenter
        }
        Item { width: 4; height: 1 }
        ToolButton {
            id: more
            objectName: chip.objectName + ".more"
            implicitWidth: 28
            implicitHeight: 28
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { glyph: chipIcons.moreVert; size: 16; color: "white" }
            ToolTip.visible: hovered
            ToolTip.text: "Opções da imagem"
            onClicked: menu.open()
            AppMenu {
                id: menu
                y: more.height
                MenuItem {
                    objectName: chip.objectName + ".change"
                    height: 48
                    text: "Trocar"
                    onTriggered: chip.change()
                }
                MenuItem {
                    objectName: chip.objectName + ".remove"
                    height: 48
                    text: "Remover"
                    onTriggered: chip.remove()
                }
            }
        }
    }
}
