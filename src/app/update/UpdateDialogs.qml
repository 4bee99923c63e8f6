import QtQuick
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

    // Each dialog is in a file of its own, made the first time it opens: a start shows
    // neither, so it loads neither them nor the controls they are built from.
    function made(loader, file) {
        if (!loader.item)
            loader.setSource(Qt.resolvedUrl(file), { host: host, updates: updates })
        return loader.item
    }
    function syncDialog() {
        if (!host.hostWindow)
            return
        if (host.view.length > 0) {
            const dialog = made(updateDialogLoader, "UpdateDialog.qml")
            if (!dialog.visible)
                dialog.open()
        } else if (updateDialogLoader.item && updateDialogLoader.item.visible) {
            updateDialogLoader.item.close()
        }
    }
    function openNotice() {
        made(noticeDialogLoader, "UpdateNoticeDialog.qml").open()
    }
    onViewChanged: syncDialog()
    readonly property string notice: updates.notice
    onNoticeChanged: if (notice.length > 0 && hostWindow) openNotice()

    Loader { id: updateDialogLoader }
    Loader { id: noticeDialogLoader }
}
