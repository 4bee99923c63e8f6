import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kova

// The preview before a picked or pasted file is sent: its title, the picture (or the
// file's name and size), the caption field that starts as the composer's draft, and
// "Cancelar" / "Enviar". Full screen on a desktop-width window (Escape cancels, Enter
// sends, Shift+Enter adds a line), a bottom sheet otherwise.
Item {
    id: sheet
    property string title: "Enviar arquivo"
    property bool isImage: false
    property url imageUrl
    property string fileName: ""
    property string sizeText: ""
    property string initialCaption: ""
    property bool fullScreen: true
    signal confirmed(string caption)
    signal cancelled()

    objectName: "pastePreview"
    implicitHeight: column.implicitHeight + (fullScreen ? 48 : 20)

    AppIcons { id: icons }

    function confirm() { sheet.confirmed(caption.text) }
    // Each opening starts from the draft again: what was typed for the last file is not kept.
    function resetCaption() { caption.text = sheet.initialCaption }

    Keys.onPressed: event => {
        if (!sheet.fullScreen)
            return
        if (event.key === Qt.Key_Escape) {
            event.accepted = true
            sheet.cancelled()
        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                   && !(event.modifiers & Qt.ShiftModifier)) {
            event.accepted = true
            sheet.confirm()
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: sheet.fullScreen ? 24 : 16
        anchors.rightMargin: sheet.fullScreen ? 24 : 16
        anchors.topMargin: sheet.fullScreen ? 24 : 4
        anchors.bottomMargin: sheet.fullScreen ? 24 : 16
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Text {
                objectName: "pastePreviewTitle"
                Layout.fillWidth: true
                text: sheet.title
                textFormat: Text.PlainText
                color: AppTheme.onSurface
                font: AppTheme.title
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "pastePreviewClose"
                visible: sheet.fullScreen
                contentItem: AppIcon { glyph: icons.close; size: 24; color: AppTheme.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: "Cancelar (Esc)"
                onClicked: sheet.cancelled()
            }
        }
        Item { implicitHeight: sheet.fullScreen ? 16 : 8; Layout.fillWidth: true }

        // the picture, or the broken-picture box when it does not decode
        Item {
            id: previewBox
            visible: sheet.isImage
            Layout.fillWidth: true
            Layout.fillHeight: sheet.fullScreen
            Layout.preferredHeight: sheet.fullScreen ? -1 : (picture.status === Image.Error ? 160 : Math.min(320, picture.paintedHeightFor(width)))
            Image {
                id: picture
                objectName: "pastePreviewImage"
                anchors.fill: parent
                visible: status !== Image.Error
                source: sheet.isImage ? sheet.imageUrl : ""
                asynchronous: true
                fillMode: Image.PreserveAspectFit
                sourceSize.width: 1600
                sourceSize.height: 1600
                function paintedHeightFor(w) {
                    return implicitWidth > 0 ? w * implicitHeight / implicitWidth : 200
                }
            }
            Rectangle {
                objectName: "pastePreviewBroken"
                visible: picture.status === Image.Error
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: 160
                radius: 16
                color: AppTheme.surfaceContainerHighest
                Column {
                    anchors.centerIn: parent
                    spacing: 8
                    AppIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        glyph: icons.brokenImage
                        size: 36
                        color: AppTheme.onSurfaceVariant
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "imagem"
                        textFormat: Text.PlainText
                        color: AppTheme.onSurfaceVariant
                        font: AppTheme.label
                    }
                }
            }
        }

        // a file: its name and size
        Item {
            visible: !sheet.isImage
            Layout.fillWidth: true
            Layout.fillHeight: sheet.fullScreen
            Layout.preferredHeight: fileBox.height
            Rectangle {
                id: fileBox
                objectName: "pastePreviewFile"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: fileRow.implicitHeight + 28
                radius: 16
                color: AppTheme.surfaceContainerHighest
                Row {
                    id: fileRow
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: icons.insertDriveFile
                        size: 36
                        color: AppTheme.primary
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: fileBox.width - 28 - 48
                        spacing: 4
                        Text {
                            objectName: "pastePreviewName"
                            width: parent.width
                            text: sheet.fileName
                            textFormat: Text.PlainText
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            color: AppTheme.onSurface
                            font: AppTheme.bodyLarge
                        }
                        Text {
                            objectName: "pastePreviewSize"
                            visible: text.length > 0
                            text: sheet.sizeText
                            textFormat: Text.PlainText
                            color: AppTheme.onSurfaceVariant
                            font: AppTheme.label
                        }
                    }
                }
            }
        }

        Item { implicitHeight: sheet.fullScreen ? 16 : 12; Layout.fillWidth: true }

        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(caption.implicitHeight, caption.lineHeightPx * (sheet.fullScreen ? 3 : 4) + 20)
            TextArea {
                id: caption
                objectName: "pastePreviewCaption"
                readonly property real lineHeightPx: fontMetrics.height
                text: sheet.initialCaption
                textFormat: TextEdit.PlainText
                placeholderText: "Legenda (opcional)"
                wrapMode: TextEdit.Wrap
                leftPadding: 14
                rightPadding: 14
                topPadding: 10
                bottomPadding: 10
                color: AppTheme.onSurface
                font: AppTheme.bodyLarge
                background: Rectangle {
                    radius: 16
                    color: AppTheme.surfaceContainerHighest
                }
                Keys.onPressed: event => {
                    if (sheet.fullScreen && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                            && !(event.modifiers & Qt.ShiftModifier)) {
                        event.accepted = true
                        sheet.confirm()
                    } else if (sheet.fullScreen && event.key === Qt.Key_Escape) {
                        event.accepted = true
                        sheet.cancelled()
                    }
                }
                Component.onCompleted: if (sheet.fullScreen) forceActiveFocus()
                FontMetrics { id: fontMetrics; font: caption.font }
            }
        }

        Item { implicitHeight: 16; Layout.fillWidth: true }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Button {
                objectName: "pastePreviewCancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                flat: true
                contentItem: Text {
                    text: "Cancelar"
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: AppTheme.onSurface
                    font: AppTheme.label
                }
                background: Rectangle {
                    implicitHeight: 44
                    radius: 22
                    color: "transparent"
                    border.color: AppTheme.outline
                }
                onClicked: sheet.cancelled()
            }
            Button {
                objectName: "pastePreviewSend"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                contentItem: Item {
                    implicitHeight: 20
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        AppIcon { glyph: icons.send; size: 18; color: AppTheme.onPrimary; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: sheet.fullScreen ? "Enviar (Enter)" : "Enviar"
                            textFormat: Text.PlainText
                            color: AppTheme.onPrimary
                            font: AppTheme.label
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                background: Rectangle {
                    implicitHeight: 44
                    radius: 22
                    color: AppTheme.primary
                }
                onClicked: sheet.confirm()
            }
        }
    }
}
