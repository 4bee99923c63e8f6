import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kova

// The self-updater's dialogs: the update dialog for one version (offer, download, ready,
// installing, error), and the answers of a manual check (failed, up to date).
Item {
    id: host
    anchors.fill: parent

    UpdateDialogsViewModel { id: updates }

    readonly property string view: updates.view
    readonly property bool pt: AppLocalizations.languageCode === "pt"

    // Popups open only in a window: the dialogs follow the state once the view has one.
    readonly property var hostWindow: host.Window.window
    onHostWindowChanged: Qt.callLater(function() {
        syncDialog()
        if (notice.length > 0 && hostWindow)
            openNotice()
    })

    function syncDialog() {
        if (!host.hostWindow)
            return
        if (host.view.length > 0) {
            updateDialogLoader.active = true
            if (!updateDialogLoader.item.visible)
                updateDialogLoader.item.open()
        } else if (updateDialogLoader.item && updateDialogLoader.item.visible) {
            updateDialogLoader.item.close()
        }
    }
    function openNotice() {
        noticeDialogLoader.active = true
        noticeDialogLoader.item.open()
    }
    onViewChanged: syncDialog()
    readonly property string notice: updates.notice
    onNoticeChanged: if (notice.length > 0 && hostWindow) openNotice()

    component DialogTitle: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.onSurface
        font.family: AppTheme.title.family
        font.pixelSize: AppTheme.title.pixelSize
        font.weight: Font.Bold
        leftPadding: 24
        rightPadding: 24
        topPadding: 20
    }

    // Each dialog is made the first time it opens (a start shows none).
    Loader {
        id: updateDialogLoader
        active: false
        sourceComponent: Dialog {
            id: updateDialog
            parent: host
            objectName: "updateDialog"
            modal: true
            anchors.centerIn: parent
            width: Math.min(host.width - 32, 460)
            closePolicy: host.view === "installing" ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
            onClosed: if (host.view.length > 0 && host.view !== "installing") updates.close()
            background: Rectangle { color: AppTheme.surface; radius: 20 }
            // The window behind is dimmed at once, so the card stands apart from the list.
            Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
            Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
            Material.accent: AppTheme.primary
            // Shown at once: the state it reflects is already there.
            enter: Transition {}
            exit: Transition {}

            header: DialogTitle {
                objectName: "updateDialogTitle"
                text: host.view === "error" ? AppLocalizations.updateFailedTitle
                    : host.view === "installing" ? AppLocalizations.installingTitle
                    : host.view === "downloading" ? AppLocalizations.updateDownloading
                    : host.view === "ready" ? AppLocalizations.updateReadyTitle(updates.version)
                    : AppLocalizations.updateAvailableTitle(updates.version)
            }

            contentItem: ColumnLayout {
                spacing: 12
                Text {
                    objectName: "updateDialogText"
                    Layout.fillWidth: true
                    visible: host.view !== "downloading"
                    text: host.view === "error" ? updates.error
                        : host.view === "installing" ? AppLocalizations.installingText
                        : host.view === "ready" ? AppLocalizations.updateReadyText
                        : host.view === "unavailable" ? AppLocalizations.updateInstallUnavailableText
                        : AppLocalizations.updateAvailableText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: host.view === "installing" ? Text.AlignHCenter : Text.AlignLeft
                    color: AppTheme.onSurface
                    font: AppTheme.body
                }
                ProgressBar {
                    objectName: "updateProgress"
                    Layout.fillWidth: true
                    visible: host.view === "downloading" || host.view === "installing"
                    indeterminate: host.view === "installing" || updates.fraction < 0
                    value: Math.max(0, updates.fraction)
                }
                Text {
                    objectName: "updateProgressLine"
                    Layout.fillWidth: true
                    visible: host.view === "downloading"
                    text: updates.progressLine
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    color: AppTheme.onSurfaceVariant
                    font: AppTheme.bodySmall
                }
            }

            footer: RowLayout {
                visible: host.view !== "installing"
                spacing: 8
                Item { Layout.fillWidth: true }
                DialogFilledButton {
                    objectName: "updateOk"
                    visible: host.view === "error"
                    text: "OK"
                    onClicked: updates.acknowledgeError()
                }
                Button {
                    objectName: "updateCancel"
                    visible: host.view === "downloading"
                    text: "Cancelar"
                    flat: true
                    onClicked: updates.cancelDownload()
                }
                DialogFilledButton {
                    objectName: "updateBackground"
                    visible: host.view === "downloading"
                    text: "Continuar em segundo plano"
                    onClicked: updates.close()
                }
                Button {
                    objectName: "updateNotNow"
                    visible: host.view === "offer" || host.view === "ready"
                    text: host.view === "ready" ? AppLocalizations.updateReadyNotNow : AppLocalizations.updateAvailableNotNow
                    flat: true
                    onClicked: updates.close()
                }
                DialogFilledButton {
                    objectName: "updateDownload"
                    visible: host.view === "offer"
                    text: AppLocalizations.updateAvailableDownload
                    onClicked: updates.startDownload()
                }
                // Where this system cannot install, the offer only tells what to do instead.
                DialogFilledButton {
                    objectName: "updateClose"
                    visible: host.view === "unavailable"
                    text: "OK"
                    onClicked: updates.close()
                }
                DialogFilledButton {
                    objectName: "updateInstall"
                    visible: host.view === "ready"
                    enabled: updates.canInstall
                    text: AppLocalizations.updateReadyInstallNow
                    onClicked: updates.install()
                }
                Item { implicitWidth: 12 }
            }
        }
    }

    Loader {
        id: noticeDialogLoader
        active: false
        sourceComponent: Dialog {
            id: noticeDialog
            parent: host
            objectName: "updateNotice"
            modal: true
            anchors.centerIn: parent
            width: Math.min(host.width - 32, 420)
            onClosed: updates.closeNotice()
            background: Rectangle { color: AppTheme.surface; radius: 20 }
            // The window behind is dimmed at once, so the card stands apart from the list.
            Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
            Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
            Material.accent: AppTheme.primary
            // Shown at once: the state it reflects is already there.
            enter: Transition {}
            exit: Transition {}
            header: DialogTitle {
                objectName: "updateNoticeTitle"
                text: updates.notice === "checkFailed" ? AppLocalizations.updateFailedTitle : "Kova Messenger"
            }
            contentItem: Text {
                objectName: "updateNoticeText"
                text: updates.notice === "checkFailed" ? updates.noticeText : AppLocalizations.alreadyUpToDate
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
    }
}
