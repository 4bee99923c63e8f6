import QtQuick
import QtQuick.Controls
import Kova

// A contact row with a check box: the avatar, the name over "@<user name>", and the box.
// A click anywhere on the row toggles it. As a list delegate it takes the model's roles
// "key", "name", "subtitle", "avatarUrl" and "checked".
Item {
    id: row
    required property string key
    required property string name
    required property string subtitle
    required property string avatarUrl
    required property bool checked
    signal toggled()

    height: Math.round(64 * AppTheme.fontScale)

    MouseArea {
        id: rowArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.toggled()
    }
    Rectangle {
        anchors.fill: parent
        color: AppTheme.onSurface
        opacity: rowArea.pressed ? 0.08 : (rowArea.containsMouse ? 0.04 : 0)
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        Avatar {
            id: avatar
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            name: row.name
            imageUrl: row.avatarUrl
            size: AvatarSize.Medium
        }
        Column {
            anchors.left: avatar.right
            anchors.leftMargin: 12
            anchors.right: box.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.onSurface
                font: AppTheme.bodyLarge
            }
            Text {
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.onSurfaceVariant
                font: AppTheme.bodySmall
            }
        }
        CheckBox {
            id: box
            objectName: "checkContactBox"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: row.checked
            onClicked: {
                checked = Qt.binding(function() { return row.checked })
                row.toggled()
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: AppTheme.divider
    }
}
