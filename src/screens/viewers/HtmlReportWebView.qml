import QtQuick
import QtQuick.Controls
import QtWebEngine
import Kova
import Kova.Reports

// A report in the web engine, kept to the report: no script, an off-the-record profile, no
// request but the document and its "data:" resources, no navigation; a clicked http or
// https link goes to the model's confirm-and-open path. Any failure asks for the
// simplified view (`failed`).
// The web engine's libraries come with this file's imports (QtWebEngine, Kova.Reports), so
// only a Loader reads it, when a report first opens here.
Item {
    id: root
    property HtmlReportModel model
    property bool ready: false
    signal failed()

    objectName: "htmlReportWebView"

    WebEngineView {
        id: web
        objectName: "htmlReportWeb"
        // a child of the view, so its profile outlives the view's page
        ReportWebGuard {
            id: guard
            objectName: "htmlReportGuard"
            onLinkRequested: url => { if (root.model) root.model.requestLink(url.toString()) }
        }
        anchors.fill: parent
        visible: root.ready
        profile: guard.profile
        settings.javascriptEnabled: false
        settings.javascriptCanOpenWindows: false
        settings.javascriptCanAccessClipboard: false
        settings.localContentCanAccessRemoteUrls: false
        settings.localContentCanAccessFileUrls: false
        settings.pluginsEnabled: false
        settings.autoLoadIconsForPage: false
        settings.errorPageEnabled: false
        settings.hyperlinkAuditingEnabled: false
        settings.dnsPrefetchEnabled: false
        settings.pdfViewerEnabled: false

        onNavigationRequested: request => {
            if (!guard.acceptNavigation(request.url, request.navigationType, request.isMainFrame))
                request.action = WebEngineNavigationRequest.IgnoreRequest
        }
        onNewWindowRequested: request => guard.newWindowRequested(request.requestedUrl, request.userInitiated)
        onLoadingChanged: info => {
            if (info.status === WebEngineView.LoadSucceededStatus) {
                guard.documentLoaded()
                root.ready = true
            } else if (info.status === WebEngineView.LoadFailedStatus && !root.ready) {
                root.failed()
            }
        }
        onRenderProcessTerminated: root.failed()
        Component.onCompleted: {
            if (root.model)
                loadHtml(root.model.html, "data:text/html,")
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !root.ready
        running: visible
    }
}
