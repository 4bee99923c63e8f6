import QtQuick
import QtQuick.Controls
import Kova

// The chat screen's attachments: the attach menu (`showAttachMenu()`, from the composer's
// attach button) and the preview sheet that every picked or pasted file goes through
// before it is sent (pasted media reaches the flow through the conversation's controller).
//   ChatAttachments { conversationId: 12; isDesktop: shell.wide }
Item {
    id: root
    property alias conversationId: flow.conversationId
    property bool isDesktop: true
    readonly property alias flow: flow

    function showAttachMenu() { menu.open() }

    AppIcons { id: icons }

    AttachFlow {
        id: flow
        objectName: "attachFlow"
        onPreviewRequested: preview.open()
    }

    Popup {
        id: menu
        objectName: "attachMenu"
        parent: Overlay.overlay
        modal: true
        width: parent ? Math.min(parent.width, 560) : 400
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - implicitHeight : 0
        padding: 0
        topPadding: 12
        bottomPadding: 16
        background: Rectangle {
            color: AppTheme.surfaceContainer
            radius: 20
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.radius
                color: parent.color
            }
        }
        contentItem: Column {
            spacing: 4
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 4
                radius: 2
                color: AppTheme.outline
            }
            Item { width: 1; height: 8 }
            Repeater {
                model: flow.menuEntries
                ItemDelegate {
                    required property var modelData
                    required property int index
                    objectName: "attachMenuEntry" + index
                    width: menu.width
                    leftPadding: 24
                    contentItem: Row {
                        spacing: 16
                        AppIcon {
                            glyph: icons[modelData.icon]
                            size: 24
                            color: AppTheme.primary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.label
                            textFormat: Text.PlainText
                            color: AppTheme.onSurface
                            font: AppTheme.bodyLarge
                        }
                    }
                    onClicked: {
                        menu.close()
                        flow.attach(index)
                    }
                }
            }
        }
    }

    Popup {
        id: preview
        objectName: "pastePreviewSheet"
        parent: Overlay.overlay
        modal: true
        focus: true
        closePolicy: root.isDesktop ? Popup.CloseOnEscape : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
        readonly property bool full: root.isDesktop
        width: parent ? (full ? parent.width : Math.min(parent.width, 560)) : 400
        height: parent ? (full ? parent.height : Math.min(parent.height - 48, content.implicitHeight + 16)) : 400
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        padding: 0
        topPadding: full ? 0 : 12
        property bool answered: false
        onAboutToShow: {
            answered = false
            content.resetCaption()
        }
        // dismissed without an answer (Escape, a tap outside): like "Cancelar"
        onClosed: if (!answered) flow.cancel()
        background: Rectangle {
            color: preview.full ? AppTheme.surface : AppTheme.surfaceContainer
            radius: preview.full ? 0 : 20
            Rectangle {
                visible: !preview.full
                anchors.top: parent.top
                anchors.topMargin: 8
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 4
                radius: 2
                color: AppTheme.outline
            }
        }
        contentItem: PastePreviewContent {
            id: content
            focus: true
            fullScreen: preview.full
            title: flow.sheetTitle
            isImage: flow.pendingIsImage
            imageUrl: flow.pendingUrl
            fileName: flow.pendingName
            sizeText: flow.pendingSize
            initialCaption: flow.initialCaption
            onConfirmed: caption => {
                preview.answered = true
                flow.confirm(caption)
                preview.close()
            }
            onCancelled: {
                preview.answered = true
                flow.cancel()
                preview.close()
            }
        }
    }
}
