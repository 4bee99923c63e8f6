import QtQuick
import QtQuick.Controls
import Kova

// The share page ("/share"): what was handed in, a caption and the conversations to send
// it to. Nothing on this desktop hands items in, so the page usually has none.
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

    Item {
        id: picker
        objectName: "shareRecipients"
        anchors.top: divider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Text {
            id: pickerTitle
            x: 16
            y: 12
            text: "Compartilhar com"
            textFormat: Text.PlainText
            color: AppTheme.onSurface
            font.family: AppTheme.titleSmall.family
            font.pixelSize: AppTheme.titleSmall.pixelSize
            font.weight: Font.Bold
        }
        Row {
            id: searchRow
            anchors.top: pickerTitle.bottom
            anchors.topMargin: 8
            x: 16
            width: parent.width - 32
            spacing: 8
            TextField {
                id: search
                objectName: "shareSearch"
                width: parent.width - sendButton.width - 8
                placeholderText: "Pesquisar"
                placeholderTextColor: AppTheme.onSurfaceVariant
                color: AppTheme.onSurface
                font: AppTheme.body
            }
            Button {
                id: sendButton
                objectName: "shareSend"
                text: "Enviar"
                highlighted: true
                font: AppTheme.body
                enabled: vm.chosenCount > 0 && !vm.sending && !vm.done
                onClicked: { caption.focus = false; vm.send(caption.text) }
            }
        }
        ListView {
            id: targetList
            objectName: "shareTargets"
            anchors.top: searchRow.bottom
            anchors.topMargin: 8
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            model: vm.targets
            ScrollBar.vertical: ScrollBar {}
            delegate: CheckDelegate {
                id: targetRow
                required property string key
                required property string label
                required property bool chosen
                objectName: "shareTarget." + key
                width: targetList.width
                visible: search.text.length === 0 || label.toLowerCase().indexOf(search.text.toLowerCase()) >= 0
                height: visible ? implicitHeight : 0
                checked: chosen
                text: label
                font: AppTheme.body
                // The name comes from the server or another user: drawn as plain text. The
                // style's own label guesses the format, reads a name with a picture tag as
                // rich text and fails to load the picture.
                contentItem: Text {
                    objectName: "shareTargetLabel"
                    leftPadding: targetRow.mirrored ? targetRow.indicator.width + targetRow.spacing : 0
                    rightPadding: targetRow.mirrored ? 0 : targetRow.indicator.width + targetRow.spacing
                    text: targetRow.text
                    textFormat: Text.PlainText
                    font: targetRow.font
                    color: targetRow.enabled ? AppTheme.onSurface : AppTheme.onSurfaceVariant
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: {
                    vm.toggleTarget(key)
                    // The click toggled the box by itself; the row's model value rules again.
                    checked = Qt.binding(() => targetRow.chosen)
                }
            }
        }
        Text {
            objectName: "shareTargetsEmpty"
            anchors.centerIn: targetList
            width: parent.width - 48
            visible: targetList.count === 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Adicione contatos para escolher destinos."
            textFormat: Text.PlainText
            color: AppTheme.onSurfaceVariant
            font: AppTheme.body
        }
    }

    ProfileSnackBar { id: snack }
}
