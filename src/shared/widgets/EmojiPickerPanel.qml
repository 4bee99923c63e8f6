import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kova

// Opens the emoji picker above the window's content: a floating panel at the bottom right
// on a desktop-wide window, a bottom sheet otherwise. Each pick emits `selected`; with
// `dismissOnSelect` the panel closes first. A click outside, or Escape, closes it (`closed`).
//   EmojiPickerPanel { id: emojiPanel; onSelected: emoji => composer.insert(emoji) }
//   emojiPanel.showEmojiPickerPanel(false)
Popup {
    id: panel
    objectName: "emojiPickerPanel"
    property bool dismissOnSelect: false
    signal selected(string emoji)

    readonly property real hostWidth: Overlay.overlay ? Overlay.overlay.width : 0
    readonly property real hostHeight: Overlay.overlay ? Overlay.overlay.height : 0
    readonly property bool desktop: Breakpoints.isDesktop(hostWidth)

    function showEmojiPickerPanel(dismiss) {
        dismissOnSelect = dismiss === true
        open()
    }

    parent: Overlay.overlay
    modal: true
    // The barrier over the window: clear beside the desktop panel, dimmed behind the sheet;
    // a press on it closes the panel.
    dim: true
    Overlay.modal: Rectangle {
        objectName: "emojiPickerBarrier"
        color: panel.desktop ? "transparent" : panel.Material.backgroundDimColor
        Accessible.role: Accessible.Button
        Accessible.name: panel.desktop ? "Fechar seletor de emoji" : ""
        Accessible.onPressAction: panel.close()
    }
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: desktop ? 340 : hostWidth
    height: desktop ? 380 : 320 + 20
    x: desktop ? hostWidth - width - 16 : 0
    y: desktop ? hostHeight - height - 76 : hostHeight - height

    background: Rectangle {
        color: AppTheme.surfaceContainer
        radius: 12
        border.color: AppTheme.divider
        border.width: panel.desktop ? 1 : 0
        // Square bottom corners for the sheet.
        Rectangle {
            visible: !panel.desktop
            anchors.bottom: parent.bottom
            width: parent.width
            height: 12
            color: parent.color
        }
    }

    contentItem: Item {
        clip: true
        Rectangle {
            id: handle
            visible: !panel.desktop
            anchors.top: parent.top
            anchors.topMargin: 8
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 4
            radius: 2
            color: AppTheme.onSurfaceVariant
            opacity: 0.4
        }
        EmojiPicker {
            id: picker
            anchors.fill: parent
            anchors.topMargin: panel.desktop ? 0 : 20
            anchors.margins: panel.desktop ? 1 : 0
            radius: panel.desktop ? 12 : 0
            onPicked: emoji => {
                if (panel.dismissOnSelect)
                    panel.close()
                panel.selected(emoji)
            }
        }
    }
}
