import QtQuick
import QtQuick.Layouts
import Kova

// The narrow shell's bottom bar: five equal items; the last opens the further destinations.
Rectangle {
    id: nav
    objectName: "bottomNav"
    property var shell: null
    signal moreRequested()

    color: AppTheme.surface
    implicitHeight: items.implicitHeight + 16

    AppIcons { id: icons }

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: AppTheme.divider
    }

    RowLayout {
        id: items
        anchors.fill: parent
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 0
        Repeater {
            model: [
                { name: "nav.chats", label: "Conversas", glyph: icons.chatBubbleOutline },
                { name: "nav.contacts", label: "Contatos", glyph: icons.peopleOutline },
                { name: "nav.calls", label: "Ligações", glyph: icons.phone },
                { name: "nav.archived", label: "Arquivados", glyph: icons.archive },
                { name: "nav.more", label: "Mais", glyph: icons.moreHoriz }
            ]
            delegate: Item {
                id: item
                required property var modelData
                required property int index
                objectName: modelData.name
                readonly property bool highlighted: nav.shell && nav.shell.navIndex === index
                readonly property color tint: highlighted ? "#20a078" : AppTheme.onSurfaceVariant
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: column.implicitHeight
                ColumnLayout {
                    id: column
                    anchors.centerIn: parent
                    spacing: 4
                    AppIcon {
                        Layout.alignment: Qt.AlignHCenter
                        glyph: item.modelData.glyph
                        size: 24
                        color: item.tint
                    }
                    Text {
                        objectName: item.modelData.name + ".label"
                        Layout.alignment: Qt.AlignHCenter
                        text: item.modelData.label
                        textFormat: Text.PlainText
                        color: item.tint
                        font.family: AppTheme.caption.family
                        font.pixelSize: AppTheme.caption.pixelSize
                        font.weight: item.highlighted ? Font.Bold : Font.Medium
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (!nav.shell)
                            return
                        if (!nav.shell.navTapped(item.index))
                            nav.moreRequested()
                    }
                }
            }
        }
    }
}
