import QtQuick
import QtQuick.Controls
import Kova

// A popup menu with rounded corners placed under a rectangle of the window (`anchor`): one
// line per entry {kind: "entry" | "divider" | "note", value, label, icon, checked, checkbox}.
// Choosing an entry closes the menu and emits `chosen(value)`; closing it otherwise emits
// nothing. An entry's line is named "menuEntry:<value>".
Popup {
    id: menu
    property rect anchor: Qt.rect(0, 0, 0, 0)
    property var entries: []
    signal chosen(string value)

    readonly property color brand: "#20A078"
    parent: Overlay.overlay
    modal: false
    focus: true
    padding: 0
    topPadding: 6
    bottomPadding: 6
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(280, parent ? parent.width - 16 : 280)
    x: parent ? Math.max(8, Math.min(anchor.x, parent.width - width - 8)) : anchor.x
    y: {
        if (!parent)
            return anchor.y + anchor.height
        const below = anchor.y + anchor.height
        if (below + implicitHeight <= parent.height - 8)
            return below
        return Math.max(8, Math.min(anchor.y - implicitHeight, parent.height - implicitHeight - 8))
    }

    ConversationIcons { id: icons }

    background: Rectangle {
        radius: 12
        color: AppTheme.surfaceContainer
        border.color: AppTheme.divider
        border.width: 1
    }

    contentItem: Column {
        Repeater {
            model: menu.entries
            delegate: Loader {
                required property var modelData
                width: menu.width
                sourceComponent: modelData.kind === "divider" ? dividerLine
                               : modelData.kind === "note" ? noteLine : entryLine
                onLoaded: item.entry = modelData
            }
        }
    }

    Component {
        id: dividerLine
        Item {
            property var entry
            height: 9
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: AppTheme.divider
            }
        }
    }
    Component {
        id: noteLine
        Text {
            property var entry
            objectName: "menuNote"
            height: 44
            leftPadding: 16
            rightPadding: 16
            verticalAlignment: Text.AlignVCenter
            text: entry ? entry.label : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppTheme.onSurfaceVariant
            font: AppTheme.titleSmall
        }
    }
    Component {
        id: entryLine
        AbstractButton {
            id: line
            property var entry
            objectName: entry ? "menuEntry:" + entry.value : ""
            implicitHeight: 44
            hoverEnabled: true
            onClicked: {
                const value = entry.value
                menu.close()
                menu.chosen(value)
            }
            background: Rectangle {
                color: line.hovered ? AppTheme.surfaceContainerHighest : "transparent"
            }
            contentItem: Row {
                leftPadding: 16
                rightPadding: 12
                spacing: 12
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: glyph.length > 0
                    glyph: !line.entry ? ""
                         : line.entry.checkbox ? (line.entry.checked ? icons.checkBox : icons.checkBoxBlank)
                         : (line.entry.icon ? (icons[line.entry.icon] || "") : "")
                    size: 20
                    color: menu.brand
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: line.width - 16 - 12 - 32 - (checkMark.visible ? 32 : 0)
                    text: line.entry ? line.entry.label : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppTheme.onSurface
                    font: AppTheme.titleSmall
                }
                AppIcon {
                    id: checkMark
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !!line.entry && !line.entry.checkbox && !!line.entry.checked
                    glyph: icons.check
                    size: 18
                    color: menu.brand
                }
            }
        }
    }
}
