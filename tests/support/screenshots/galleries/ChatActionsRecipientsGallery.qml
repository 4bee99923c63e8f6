import QtQuick
import Kova

// The recipients sheet of a forward: frequent targets first, two chosen.
ChatActionsGalleryPage {
    id: page
    onReady: actions.forwardMessages(["msg-id-701"])
    Timer {
        interval: 50
        running: true
        repeat: true
        onTriggered: {
            const sheet = page.actions.recipientsView
            if (sheet && sheet.viewModel.listState === "list" && sheet.viewModel.rows.rowCount() > 6) {
                sheet.viewModel.toggle("g:5")
                sheet.viewModel.toggle("u:carlos")
                running = false
            }
        }
    }
}
