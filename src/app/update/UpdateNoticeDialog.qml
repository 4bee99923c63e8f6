import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kova

// The answer of a manual update check (failed, up to date). Made by UpdateDialogs the first
// time there is one.
Dialog {
    id: noticeDialog
    // The item the dialog is centred on, and the updater whose answer it shows.
    required property Item host
    required property UpdateDialogsViewModel updates

    parent: host
    objectName: "updateNotice"
    modal: true
    anchors.centerIn: parent
    width: Math.min(noticeDialog.host.width - 32, 420)
    onClosed: noticeDialog.updates.closeNotice()
    background: Rectangle { color: AppTheme.surface; radius: 20 }
    // The window behind is dimmed at once, so the card stands apart from the list.
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
    Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    // Shown at once: the state it reflects is already there.
    enter: Transition {}
    exit: Transition {}
    header: UpdateDialogTitle {
        objectName: "updateNoticeTitle"
        text: noticeDialog.updates.notice === "checkFailed" ? AppLocalizations.updateFailedTitle : "Kova Messenger"
    }
    contentItem: Text {
        objectName: "updateNoticeText"
        text: noticeDialog.updates.notice === "checkFailed" ? noticeDialog.updates.noticeText : AppLocalizations.alreadyUpToDate
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.onSurface
        font: AppTheme.body
    }
    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogFilledButton {
            objectName: "updateNoticeOk"
            text: "OK"
            onClicked: noticeDialog.close()
        }
        Item { implicitWidth: 12 }
    }
}
