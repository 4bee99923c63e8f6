import QtQuick
import QtQuick.Controls
import Kova

// Where a new avatar comes from: "Escolher arquivo" (gallery) or "Remover foto" (remove).
// Closing it any other way answers cancel. `chosen(action)` carries the answer.
Popup {
    id: sheet
    signal chosen(string action)
    property string answer: "cancel"

    function ask() {
        answer = "cancel"
        open()
    }

    objectName: "avatarPickerSheet"
    parent: Overlay.overlay
    modal: true
    width: parent ? Math.min(parent.width, 560) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - implicitHeight : 0
    padding: 0
    topPadding: 12
    bottomPadding: 20
    background: Rectangle {
        color: AppTheme.surface
        radius: 20
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
    }
    onClosed: chosen(answer)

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
        ItemDelegate {
            objectName: "avatarSheetGallery"
            width: parent.width
            leftPadding: 24
            contentItem: Row {
                spacing: 16
                AppIcon { glyph: "\ue413"; size: 24; color: AppTheme.onSurface; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Escolher arquivo"
                    textFormat: Text.PlainText
                    color: AppTheme.onSurface
                    font: AppTheme.bodyLarge
                }
            }
            onClicked: { sheet.answer = "gallery"; sheet.close() }
        }
        ItemDelegate {
            objectName: "avatarSheetRemove"
            width: parent.width
            leftPadding: 24
            contentItem: Row {
                spacing: 16
                AppIcon { glyph: "\ue872"; size: 24; color: AppTheme.error; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Remover foto"
                    textFormat: Text.PlainText
                    color: AppTheme.error
                    font: AppTheme.bodyLarge
                }
            }
            onClicked: { sheet.answer = "remove"; sheet.close() }
        }
    }
}
