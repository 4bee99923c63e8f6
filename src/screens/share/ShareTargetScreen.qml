import QtQuick
import QtQuick.Controls
import Kova

// The share page ("/share"): what was handed in, a caption and the recipients picker that
// sends it. Nothing on this desktop hands items in, so the page usually has none.
RoutedScreen {
    id: screen
    objectName: "shareTargetScreen"

    AppIcons { id: icons }

    ShareTargetViewModel {
        id: vm
        items: screen.routeArguments ? screen.routeArguments.items : undefined
        onNotice: (text) => snack.show(text)
        onOpenRequested: (location) => { if (screen.navigation) screen.navigation.go(location) }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    SettingsPageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Compartilhar"
        onBack: if (screen.navigation) screen.navigation.pop()
    }

    ProgressBar {
        id: progress
        objectName: "shareProgress"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        indeterminate: true
        visible: vm.sending
        height: visible ? 4 : 0
    }

    readonly property bool compact: height < 420

    Item {
        id: top
        anchors.top: progress.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        height: Math.max(preview.height, caption.implicitHeight)

        Rectangle {
            id: preview
            objectName: "sharePreview"
            width: screen.compact ? 140 : 180
            height: Math.min(previewText.implicitHeight + 24, screen.compact ? 64 : 200)
            radius: 10
            color: AppTheme.surfaceContainer
            clip: true
            Flickable {
                anchors.fill: parent
                anchors.margins: 12
                contentHeight: previewRow.implicitHeight
                Row {
                    id: previewRow
                    width: parent.width
                    spacing: 6
                    AppIcon {
                        visible: vm.previewKind === "file"
                        glyph: icons.insertDriveFile
                        size: 20
                        color: AppTheme.onSurfaceVariant
                    }
                    Text {
                        id: previewText
                        objectName: "sharePreviewText"
                        width: parent.width - (vm.previewKind === "file" ? 26 : 0)
                        text: vm.previewText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: vm.previewKind === "empty" ? AppTheme.onSurfaceVariant : AppTheme.onSurface
                        font: AppTheme.bodySmall
                    }
                }
            }
        }
        TextArea {
            id: caption
            objectName: "shareCaption"
            anchors.left: preview.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            placeholderText: "Legenda (opcional)"
            placeholderTextColor: AppTheme.onSurfaceVariant
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            color: AppTheme.onSurface
            font: AppTheme.body
            height: Math.min(implicitHeight, font.pixelSize * 3 * 1.5 + topPadding + bottomPadding)
        }
    }

    Rectangle {
        id: divider
        anchors.top: top.bottom
        anchors.topMargin: 12
        width: parent.width
        height: AppTheme.dividerThickness
        color: AppTheme.divider
    }

    // The one recipients picker, embedded with its send button beside the search: accepted
    // contacts and groups, at most 30 targets.
    RecipientsSheet {
        id: picker
        objectName: "shareRecipients"
        anchors.top: divider.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        mode: "share"
        compact: true
        onConfirmed: (receivers, groupIds) => {
            caption.focus = false
            vm.send(receivers, groupIds, caption.text)
        }
    }

    ProfileSnackBar { id: snack }
}
