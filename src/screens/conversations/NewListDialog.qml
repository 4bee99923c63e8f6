import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// "Nova lista": asks for the name of a new list. `named(name)` carries the typed text
// trimmed, only when it is not blank.
Dialog {
    id: dialog
    objectName: "newListDialog"
    signal named(string name)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(380, parent ? parent.width - 32 : 380)
    title: "Nova lista"
    onOpened: {
        field.text = ""
        field.forceActiveFocus()
    }

    function finish() {
        const name = field.text.trim()
        dialog.close()
        if (name.length > 0)
            dialog.named(name)
    }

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

    contentItem: ColumnLayout {
        spacing: 4
        TextField {
            id: field
            objectName: "newListName"
            Layout.fillWidth: true
            placeholderText: "Nome da lista"
            placeholderTextColor: AppTheme.onSurfaceVariant
            maximumLength: 40
            font: AppTheme.bodyLarge
            color: AppTheme.onSurface
            // Each word starts with a capital letter while typing.
            onTextEdited: {
                const capitalised = text.replace(/(^|\s)(\S)/g, (m, space, letter) => space + letter.toUpperCase())
                if (capitalised !== text) {
                    const at = cursorPosition
                    text = capitalised
                    cursorPosition = at
                }
            }
            Keys.onReturnPressed: dialog.finish()
            Keys.onEnterPressed: dialog.finish()
        }
        Text {
            objectName: "newListCounter"
            Layout.alignment: Qt.AlignRight
            text: field.length + "/40"
            textFormat: Text.PlainText
            font: AppTheme.label
            color: AppTheme.onSurfaceVariant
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
                objectName: "newListCancel"
                text: "Cancelar"
                onClicked: dialog.close()
            }
            DialogTextButton {
                objectName: "newListCreate"
                text: "Criar"
                onClicked: dialog.finish()
            }
        }
    }
}
