import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// "Gerenciar listas": the lists as they were when the dialog opened, each with a delete
// button; deleting closes the dialog first and then emits `deleteRequested(listId)`.
Dialog {
    id: dialog
    objectName: "manageListsDialog"
    property var lists: []
    signal deleteRequested(var listId)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(420, parent ? parent.width - 32 : 420)
    title: "Gerenciar listas"

    ConversationIcons { id: icons }

    // The title comes from the user or the server: drawn as plain text.
    header: Label {
        objectName: "dialogTitle"
        text: dialog.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        padding: 24
        bottomPadding: 8
        font.family: AppTheme.title.family
        font.pixelSize: AppTheme.title.pixelSize
        font.weight: Font.Bold
        color: AppTheme.onSurface
    }
    background: Rectangle {
        radius: 16
        color: AppTheme.surfaceContainer
    }

    contentItem: ListView {
        implicitHeight: Math.min(contentHeight, 360)
        clip: true
        model: dialog.lists
        delegate: RowLayout {
            required property var modelData
            width: ListView.view.width
            height: 48
            Text {
                Layout.fillWidth: true
                text: modelData.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: AppTheme.bodyLarge
                color: AppTheme.onSurface
            }
            ToolButton {
                objectName: "deleteList:" + modelData.listId
                contentItem: AppIcon {
                    glyph: icons.deleteOutline
                    size: 22
                    color: AppTheme.error
                }
                onClicked: {
                    const id = modelData.listId
                    dialog.close()
                    dialog.deleteRequested(id)
                }
            }
        }
    }

    footer: Item {
        implicitHeight: 60
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            DialogTextButton {
                objectName: "manageListsClose"
                text: "Fechar"
                onClicked: dialog.close()
            }
        }
    }
}
