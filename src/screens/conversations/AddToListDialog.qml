import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// "Adicionar a <lista>": the conversations not yet in the list, a search over them and a
// check box each. "Adicionar" emits `chosenKeys(keys)` in the order they were ticked;
// cancelling or dismissing emits `chosenKeys([])`.
Dialog {
    id: dialog
    objectName: "addToListDialog"
    property string listTitle: ""
    property alias candidates: selection.candidates
    signal chosenKeys(var keys)

    property bool answered: false
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(440, parent ? parent.width - 32 : 440)
    height: Math.min(560, parent ? parent.height - 32 : 560)
    title: "Adicionar a \"" + listTitle + "\""
    onOpened: {
        answered = false
        search.forceActiveFocus()
    }
    onClosed: if (!answered) { answered = true; dialog.chosenKeys([]) }

    AddToListSelection { id: selection }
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

    contentItem: ColumnLayout {
        spacing: 8
        TextField {
            id: search
            objectName: "addToListSearch"
            Layout.fillWidth: true
            placeholderText: "Buscar conversa"
            placeholderTextColor: AppTheme.onSurfaceVariant
            leftPadding: 40
            font: AppTheme.bodyLarge
            color: AppTheme.onSurface
            onTextChanged: selection.query = text
            AppIcon {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                glyph: icons.search
                size: 20
                color: AppTheme.onSurfaceVariant
            }
        }
        Text {
            objectName: "addToListEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: selection.shown.length === 0
            text: "Nenhuma conversa disponível para adicionar."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font: AppTheme.body
            color: AppTheme.onSurfaceVariant
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: selection.shown.length > 0
            clip: true
            model: selection.shown
            delegate: AbstractButton {
                id: line
                required property var modelData
                objectName: "addCandidate:" + modelData.key
                width: ListView.view.width
                height: 52
                onClicked: selection.toggle(modelData.key)
                contentItem: RowLayout {
                    spacing: 10
                    AppIcon {
                        glyph: line.modelData.checked ? icons.checkBox : icons.checkBoxBlank
                        size: 22
                        color: line.modelData.checked ? "#20A078" : AppTheme.onSurfaceVariant
                    }
                    Avatar {
                        name: line.modelData.label
                        imageUrl: line.modelData.avatarUrl
                        size: AvatarSize.Small
                    }
                    Text {
                        Layout.fillWidth: true
                        text: line.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: AppTheme.bodyLarge
                        color: AppTheme.onSurface
                    }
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
                objectName: "addToListCancel"
                text: "Cancelar"
                onClicked: dialog.close()
            }
            DialogTextButton {
                objectName: "addToListConfirm"
                text: "Adicionar"
                enabled: selection.selectedKeys.length > 0
                onClicked: {
                    const keys = selection.selectedKeys
                    dialog.answered = true
                    dialog.close()
                    dialog.chosenKeys(keys)
                }
            }
        }
    }
}
