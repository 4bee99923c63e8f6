import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The sheet of further destinations of the narrow shell.
Drawer {
    id: sheet
    objectName: "maisMenu"
    property var shell: null
    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    height: rows.implicitHeight + 24
    modal: true

    AppIcons { id: icons }

    background: Rectangle {
        color: AppTheme.surface
        radius: 20
        // Only the top corners are rounded: the lower half is squared off.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
    }

    ColumnLayout {
        id: rows
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 12
        spacing: 0
        Repeater {
            model: [
                { name: "mais.broadcasts", label: "Transmissão", glyph: icons.campaign, location: "/broadcasts" },
                { name: "mais.group", label: "Grupo", glyph: icons.groupAdd, location: "/groups/new" },
                { name: "mais.api", label: "API", glyph: icons.code, location: "/api" },
                { name: "mais.help", label: "Ajuda", glyph: icons.helpOutline, location: "/help" }
            ]
            delegate: ItemDelegate {
                required property var modelData
                objectName: modelData.name
                Layout.fillWidth: true
                leftPadding: 20
                contentItem: RowLayout {
                    spacing: 16
                    AppIcon {
                        glyph: modelData.glyph
                        size: 24
                        color: "#20a078"
                    }
                    Text {
                        Layout.fillWidth: true
                        text: modelData.label
                        textFormat: Text.PlainText
                        color: AppTheme.onSurface
                        font.family: AppTheme.titleSmall.family
                        font.pixelSize: AppTheme.titleSmall.pixelSize
                        font.weight: Font.DemiBold
                    }
                }
                onClicked: {
                    const location = modelData.location
                    sheet.close()
                    if (sheet.shell)
                        sheet.shell.goTo(location)
                }
            }
        }
    }
}
