import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kova

// The update dialog for one version: offer, download, ready, installing, error. Made by
// UpdateDialogs the first time the updater has something to show.
Dialog {
    id: updateDialog
    // The item the dialog is centred on, and the updater's state it shows.
    required property Item host
    required property UpdateDialogsViewModel updates
    readonly property string view: updates.view

    parent: host
    objectName: "updateDialog"
    modal: true
    anchors.centerIn: parent
    width: Math.min(updateDialog.host.width - 32, 460)
    closePolicy: updateDialog.view === "installing" ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    onClosed: if (updateDialog.view.length > 0 && updateDialog.view !== "installing") updateDialog.updates.close()
    background: Rectangle { color: AppTheme.surface; radius: 20 }
    // The window behind is dimmed at once, so the card stands apart from the list.
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
    Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    // Shown at once: the state it reflects is already there.
    enter: Transition {}
    exit: Transition {}

    header: UpdateDialogTitle {
        objectName: "updateDialogTitle"
        text: updateDialog.view === "error" ? AppLocalizations.updateFailedTitle
            : updateDialog.view === "installing" ? AppLocalizations.installingTitle
            : updateDialog.view === "downloading" ? AppLocalizations.updateDownloading
            : updateDialog.view === "ready" ? AppLocalizations.updateReadyTitle(updateDialog.updates.version)
            : AppLocalizations.updateAvailableTitle(updateDialog.updates.version)
    }

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            objectName: "updateDialogText"
            Layout.fillWidth: true
            visible: updateDialog.view !== "downloading"
            text: updateDialog.view === "error" ? updateDialog.updates.error
                : updateDialog.view === "installing" ? AppLocalizations.installingText
                : updateDialog.view === "ready" ? AppLocalizations.updateReadyText
                : updateDialog.view === "unavailable" ? AppLocalizations.updateInstallUnavailableText
                : AppLocalizations.updateAvailableText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: updateDialog.view === "installing" ? Text.AlignHCenter : Text.AlignLeft
            color: AppTheme.onSurface
            font: AppTheme.body
        }
        ProgressBar {
            objectName: "updateProgress"
            Layout.fillWidth: true
            visible: updateDialog.view === "downloading" || updateDialog.view === "installing"
            indeterminate: updateDialog.view === "installing" || updateDialog.updates.fraction < 0
            value: Math.max(0, updateDialog.updates.fraction)
        }
        Text {
            objectName: "updateProgressLine"
            Layout.fillWidth: true
            visible: updateDialog.view === "downloading"
            text: updateDialog.updates.progressLine
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: AppTheme.onSurfaceVariant
            font: AppTheme.bodySmall
        }
    }

    footer: RowLayout {
        visible: updateDialog.view !== "installing"
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogFilledButton {
            objectName: "updateOk"
            visible: updateDialog.view === "error"
            text: "OK"
            onClicked: updateDialog.updates.acknowledgeError()
        }
        Button {
            objectName: "updateCancel"
            visible: updateDialog.view === "downloading"
            text: "Cancelar"
            flat: true
            onClicked: updateDialog.updates.cancelDownload()
        }
        DialogFilledButton {
            objectName: "updateBackground"
            visible: updateDialog.view === "downloading"
            text: "Continuar em segundo plano"
            onClicked: updateDialog.updates.close()
        }
        Button {
            objectName: "updateNotNow"
            visible: updateDialog.view === "offer" || updateDialog.view === "ready"
            text: updateDialog.view === "ready" ? AppLocalizations.updateReadyNotNow : AppLocalizations.updateAvailableNotNow
            flat: true
            onClicked: updateDialog.updates.close()
        }
        DialogFilledButton {
            objectName: "updateDownload"
            visible: updateDialog.view === "offer"
            text: AppLocalizations.updateAvailableDownload
            onClicked: updateDialog.updates.startDownload()
        }
        // Where this system cannot install, the offer only tells what to do instead.
        DialogFilledButton {
            objectName: "updateClose"
            visible: updateDialog.view === "unavailable"
            text: "OK"
            onClicked: updateDialog.updates.close()
        }
        DialogFilledButton {
            objectName: "updateInstall"
            visible: updateDialog.view === "ready"
            enabled: updateDialog.updates.canInstall
            text: AppLocalizations.updateReadyInstallNow
            onClicked: updateDialog.updates.install()
        }
        Item { implicitWidth: 12 }
    }
}
